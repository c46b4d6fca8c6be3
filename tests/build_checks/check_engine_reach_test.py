#!/usr/bin/env python3
"""The build's check that views, pages, windows and the shell reach the
engine only through its handle, run over small source trees: each form of
a raw engine reach is named with its file and line, and nothing else is."""
import pathlib
import unittest

from source_check_trees import assert_each_form_is_named, assert_passes_without_the_named_lines

CHECK = pathlib.Path(__file__).resolve().parents[2] / "cmake" / "check_engine_reach.py"

# (file, its lines, the numbers of the lines the check must name)
TREE = [
    ("lifecycle/pages/environments.cpp", [
        "auto *engine = dynamic_cast<LifecycleEngine *>(model.engine().get());",
        "LifecycleEngine &engine = held;",
        "std::shared_ptr<LifecycleEngine> kept = std::dynamic_pointer_cast<LifecycleEngine>(hooks);",
        "const EngineHandle engine(model);",
        "auto proving = engine.run(&LifecycleEngine::proveIsolation);",
        "// a LifecycleEngine * in a comment, model.engine() too",
        "const char *text = \"LifecycleEngine & agentTools()\";",
        "LifecycleEngine::RetroStanding standing;",
    ], {1, 2, 3}),
    ("lifecycle/windows/epic/retro.h", [
        "class LifecycleEngine;",
        "void act(LifecycleEngine&);",
    ], {1, 2}),
    ("shell/menus/commands.cpp", [
        "if (model->agentTools ())",
        "std::shared_ptr<EngineHooks> hooks;",
        "auto engine = session . engine ( );",
    ], {1, 2, 3}),
    ("conversations/views/inspector/view.cpp", [
        "EngineHooks *hooks = nullptr;",
        "int engines = engine(3);",
    ], {1}),
    ("window_kit/content.cpp", ["auto *handler = session.agentTools();"], {1}),
    ("workspace_kit/page.cpp", ["LifecycleEngine *engine = nullptr;"], {1}),
    ("main.cpp", ["LifecycleEngine *engine = nullptr;"], {1}),
    # The engine's own layer and the application model below the views may
    # hold the engine as they like.
    ("lifecycle/engine/snapshot/board.cpp", [
        "LifecycleEngine *engine = dynamic_cast<LifecycleEngine *>(model.engine().get());",
        "std::shared_ptr<AgentToolHandler> tools = model.agentTools();",
    ], set()),
    ("app/model/model.cpp", ["std::shared_ptr<EngineHooks> AppModel::engine() const;"], set()),
]


class CheckEngineReachTest(unittest.TestCase):
    def test_each_form_is_named_with_its_file_and_line(self):
        assert_each_form_is_named(self, CHECK, TREE)

    def test_a_tree_that_reaches_the_engine_only_through_its_handle_passes(self):
        assert_passes_without_the_named_lines(self, CHECK, TREE)


if __name__ == "__main__":
    unittest.main()

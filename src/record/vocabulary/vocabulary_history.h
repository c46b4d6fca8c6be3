#pragma once

#include "record/store_enum.h"

namespace quorl {

// What happened to a subject, one line of its history.
enum class EventKind {
    stageCompleted,
    stageReopened,
    showRecorded,
    verdict,
    inputOpened,
    inputAnswered,
    questionAsked,
    questionAnswered,
    reviewReported,
    gateStarted,
    gateFinished,
    testChanged,
    merged,
    greenLight,
    rePlan,
    pickedUp,
    environmentClosed,
    reportCard,
    noteAdded,
    prototypeCreated,
    prototypeBurnt,
    finding,
    limitHit,
    limitReset,
    conversationOpened,
    conversationClosed,
    conversationInterrupted,
    warning,
    itemDeferred,
    releaseStarted,
    releaseStopped,
    released,
};
QUORL_DECLARE_STORE_ENUM(EventKind);

enum class EventSubjectKind {
    item,
    story,
    epic,
    phase,
    subtask,
    prototype,
    show,
    input,
    question,
    note,
    finding,
    gateRun,
    test,
    scope,
    surface,
    environment,
    conversation,
    queue,
    release,
    deployment,
};
QUORL_DECLARE_STORE_ENUM(EventSubjectKind);

// What a working stretch is charged to.
enum class StretchSubjectKind { conversation, story, epic, queue, release };
QUORL_DECLARE_STORE_ENUM(StretchSubjectKind);

// What a stretch of time was spent on. Only the queue's stretches are ever
// `stopped`.
enum class StretchKind {
    working,
    waitingForInput,
    waitingToTest,
    runningGate,
    backgroundTask,
    heldByLimit,
    idle,
    quorlClosed,
    stopped,
};
QUORL_DECLARE_STORE_ENUM(StretchKind);

} // namespace quorl

#include "governance/governance_category.h"

#include <array>

namespace quorl {

namespace {

constexpr std::array<GovernanceCategory, 29> governanceCategoryCatalogue{{
    {"data:models", "Data Models", "Data", "How domain entities are defined, typed, and shared across layers"},
    {"data:validation", "Validation", "Data",
     "How data is validated at system boundaries — payloads, forms, API responses"},
    {"data:serialisation", "Serialisation", "Data",
     "How data is transformed between formats — JSON, DB records, API payloads"},
    {"data:pagination", "Pagination", "Data", "How large datasets are paginated in APIs and UIs"},
    {"data:caching", "Caching", "Data", "How data is cached — client-side, server-side, invalidation strategies"},
    {"frontend:async-handling", "Async Handling", "Frontend",
     "How loading, error, and empty states are handled for async operations"},
    {"frontend:error-handling", "Error Handling", "Frontend",
     "How errors are caught, displayed, and recovered from in the UI"},
    {"frontend:state-management", "State Management", "Frontend",
     "How application state is structured, stored, and shared between components"},
    {"frontend:forms", "Forms", "Frontend", "How form state, validation, and submission are handled"},
    {"frontend:ui-conventions", "UI Conventions", "Frontend",
     "Shared conventions for layout, spacing, typography, and component composition"},
    {"frontend:component-demos", "Component Demos", "Frontend",
     "How components are developed and showcased in isolation (e.g. Storybook)"},
    {"frontend:routing", "Routing", "Frontend", "How navigation, URL structure, and route guards are handled"},
    {"backend:api-design", "API Design", "Backend", "How API endpoints are structured, versioned, and documented"},
    {"backend:authentication", "Authentication", "Backend", "How users prove their identity — tokens, sessions, OAuth"},
    {"backend:authorisation", "Authorisation", "Backend", "How permissions and access control are enforced"},
    {"backend:error-handling", "Error Handling", "Backend",
     "How server-side errors are structured, logged, and returned to clients"},
    {"backend:background-jobs", "Background Jobs", "Backend", "How long-running or deferred work is queued and processed"},
    {"quality:e2e-testing", "E2E Testing", "Quality", "How end-to-end tests are structured, run, and maintained"},
    {"quality:unit-testing", "Unit Testing", "Quality",
     "How unit tests are written — what to mock, what to test, conventions"},
    {"quality:linting", "Linting & Formatting", "Quality",
     "Code style enforcement — linters, formatters, pre-commit hooks"},
    {"quality:ci-cd", "CI/CD", "Quality", "How code is built, tested, and deployed through the pipeline"},
    {"ops:environment", "Environment Config", "Ops",
     "How environment variables and configuration are managed across environments"},
    {"ops:logging", "Logging", "Ops", "What gets logged, how, and where — structured logging, log levels"},
    {"ops:observability", "Observability", "Ops", "Monitoring, metrics, alerting, and tracing for production systems"},
    {"ops:error-reporting", "Error Reporting", "Ops",
     "How runtime errors are captured and reported (e.g. Sentry, CloudWatch)"},
    {"architecture:repo-structure", "Repo Structure", "Architecture",
     "How the codebase is organised — monorepo layout, package boundaries, folder conventions"},
    {"architecture:dependencies", "Dependency Management", "Architecture",
     "How third-party dependencies are chosen, updated, and audited"},
    {"architecture:code-organisation", "Code Organisation", "Architecture",
     "Module boundaries, import conventions, and layering within the codebase"},
    {"architecture:documentation", "Documentation", "Architecture",
     "How technical docs are written, located, and kept up to date"},
}};

} // namespace

std::span<const GovernanceCategory> GovernanceCategory::all()
{
    return governanceCategoryCatalogue;
}

std::string GovernanceCategory::label(std::string_view id)
{
    for (const GovernanceCategory &category : governanceCategoryCatalogue) {
        if (category.id == id)
            return std::string(category.name);
    }
    return std::string(id);
}

} // namespace quorl

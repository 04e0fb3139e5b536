/*
 * Swaps the process's interaction backend for a ScriptedInteraction while the object lives, holds
 * the backend it replaced, and hands that one back to setInteraction on destruction.
 */
#pragma once
// Installs a ScriptedInteraction for one test and restores the previous backend afterwards.
#include "platform/interaction.h"

#include <memory>

namespace vx::test {

class ScopedScriptedInteraction {
public:
    ScopedScriptedInteraction() {
        auto backend = std::make_unique<platform::ScriptedInteraction>(false);
        // The raw pointer is taken before ownership moves into setInteraction; the operators below
        // reach the installed backend through it.
        scripted_ = backend.get();
        previous_ = platform::setInteraction(std::move(backend));
    }
    ~ScopedScriptedInteraction() { platform::setInteraction(std::move(previous_)); }
    ScopedScriptedInteraction(const ScopedScriptedInteraction&) = delete;
    ScopedScriptedInteraction& operator=(const ScopedScriptedInteraction&) = delete;

    platform::ScriptedInteraction& operator*() { return *scripted_; }
    platform::ScriptedInteraction* operator->() { return scripted_; }
    const platform::ScriptedInteraction* operator->() const { return scripted_; }

private:
    platform::ScriptedInteraction* scripted_;
    std::unique_ptr<platform::Interaction> previous_;
};

} // namespace vx::test

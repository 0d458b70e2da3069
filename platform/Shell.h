// Opening a document or web page with the program the desktop associates with it.
//
// OpenWithAssociatedProgram starts "xdg-open <target>" as a detached process: the target is one
// argument of an argument vector, never part of a shell command, so no character in it is
// interpreted. It returns once the program has been started (not when it finishes). Tests can
// install a handler that replaces the launch. User-interface thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (searched in PATH when it has no '/') with the given arguments, detached: the
// caller never waits for it and leaves no zombie behind. False when argv is empty or the
// program could not be executed.
bool SpawnDetached(const std::vector<std::string>& argv);

// Starts xdg-open with the target, or calls the installed handler instead. False when nothing
// could be started.
bool OpenWithAssociatedProgram(const std::string& target);

// Replaces the launch for tests; an empty function restores xdg-open. Returns the previous one.
using ShellOpenHandler = std::function<bool(const std::string& target)>;
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

} // namespace platform

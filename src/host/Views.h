#pragma once

namespace orvalia::shell {
struct ShellEnvironment;
} // namespace orvalia::shell

namespace orvalia::host {

// Wires the views and printing services that the domain folders provide into the shell.
void installViews(shell::ShellEnvironment &environment);

} // namespace orvalia::host

#pragma once

namespace orvalia {

struct ShellEnvironment;

// Wires the views and printing services that the domain folders provide into the shell.
void installViews(ShellEnvironment &environment);

} // namespace orvalia

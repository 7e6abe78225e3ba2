#pragma once
// The one entry for every page command: recognises the name, reads the
// arguments and runs the body at once (sync) or on the worker pool (async).

#include "core/app.h"
#include "shell/shell.h"

namespace quova {

// Returns false for a name it does not handle; the shell then answers
// "Command {} not found". Otherwise `respond` is called exactly once, with the
// compact JSON result or the error text. The caller's label is the shell's,
// never taken from the arguments.
bool invoke_handler(App& app, Invocation call, Responder respond);

}  // namespace quova

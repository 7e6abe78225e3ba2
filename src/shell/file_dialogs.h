#pragma once
// The file and folder dialogs pages open through the channel:
//   "shell:open_dialog" {title?, directory?, filters?}
//   "shell:save_dialog" {title?, defaultPath?, filters?}
// with filters [{name, extensions: ["json", ...]}]; each answers the chosen
// path, or null when the user cancels.

#include <optional>
#include <string>
#include <vector>

#include "shell/page_channel.h"
#include "shell/shell.h"

namespace quova {

// Reads a page's dialog arguments; throws Error naming the faulty key.
FileDialogRequest read_dialog_request(FileDialogKind kind, const Json& args);

// Registers both dialog functions on `channel`, answered by `shell`.
void add_dialog_functions(PageChannel& channel, Shell& shell);

}  // namespace quova

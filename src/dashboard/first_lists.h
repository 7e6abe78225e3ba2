#pragma once
// The dashboard's first lists, written while its window starts. A new
// dashboard takes a second or more before its page asks for anything (with no
// window open, a web process starts from nothing and the page loads), and its
// first reload then asks for the notes, the boards and the trash at once,
// answered one after another on the main thread. So the replies are written
// meanwhile on a thread of their own, and the page's first call of each is
// answered with the text written ahead, once, when nothing it was made from
// has changed since it was begun: no row written on the connection and the
// same desktops. Otherwise, and for every later call, the reply is made
// afresh, as it always was.

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "core/app.h"
#include "desktops/desktops.h"

namespace quova {

class FirstLists {
 public:
  // How long replies written ahead wait for their page: a window closed or a
  // page that failed to load does not keep megabytes of text for ever.
  static constexpr std::chrono::seconds kKeptFor{60};

  FirstLists() = default;
  FirstLists(const FirstLists&) = delete;
  FirstLists& operator=(const FirstLists&) = delete;
  ~FirstLists();

  // Begins writing the reply of each command (called with no arguments) for
  // the window `caller`, whose page is about to ask; replies written earlier
  // and not taken are dropped. Any thread.
  void prepare(App& app, const std::string& caller, const std::vector<std::string>& commands);

  // The reply written ahead for this call of `caller` (waiting for it to be
  // done), when there is one not taken yet and nothing it was made from has
  // changed; none otherwise. Any thread.
  std::optional<std::string> take(App& app, const std::string& caller, std::string_view command);

  // Drops what was written ahead and not taken.
  void drop();
  // Until every reply begun has been written (or failed).
  void wait_written();

 private:
  // What the lists are made from, besides the rows: its equality means no
  // row was written and the desktops are the same.
  struct Sources {
    std::int64_t changes = 0;
    std::vector<DesktopEntry> desktops;
    bool operator==(const Sources&) const = default;
  };
  static Sources sources_now(App& app);

  struct Batch {
    std::uint64_t generation = 0;
    std::string caller;
    Sources sources;
    // Each command's reply text, or the error that writing it met.
    std::map<std::string, std::future<std::string>, std::less<>> replies;
  };

  void expire(std::uint64_t generation);
  // Under `mutex_`.
  void drop_batch();

  std::mutex mutex_;
  std::uint64_t generations_ = 0;
  std::optional<Batch> batch_;
  // Writers of dropped batches still running, waited for at the end.
  std::vector<std::future<std::string>> dropped_;
};

// `body`, answered from what `FirstLists` wrote ahead when it holds the reply
// of this call.
CommandBody answered_ahead_or(std::string_view command, CommandBody body);

}  // namespace quova

/*
 * Makes a uniquely named folder under the system temporary path that lasts as long as the object,
 * and removes it with everything in it on destruction.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace quova::support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quova-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and it is
  // copied into path_ only once the call succeeds.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error-code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quova::support

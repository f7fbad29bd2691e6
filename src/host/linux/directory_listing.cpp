/*
 * Walks a host directory entry by entry and hands each name to visit; the unique_ptr closes the
 * listing even when visit or a failed read throws.
 */
#include "host/linux/directory_listing.h"

#include <cerrno>
#include <memory>

#include "host/host_error.h"

namespace korvalt {

bool VisitDirectoryNames(const std::string& directory, std::string_view location,
                         const std::function<void(std::string_view)>& visit, DirectoryReader read) {
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
  if (!listing) return false;
  for (;;) {
    // Cleared before each read, since visit may have left errno set.
    errno = 0;  // readdir leaves errno alone at the end
    const dirent* entry = read(listing.get());
    if (entry == nullptr) {
      if (errno != 0) FailWithErrno(errno, HostOperation::Read, location, directory);
      return true;
    }
    visit(entry->d_name);
  }
}

}  // namespace korvalt

// The page and its scripts, built into the program (server/embed_assets.cmake
// writes them from server/page/ and Debian's libjs-dygraphs at build time):
// nothing is read from the disk or the network when they are served.
#ifndef ZLADDER_SERVER_ASSETS_H_
#define ZLADDER_SERVER_ASSETS_H_

#include <cstddef>

namespace zl {

struct Asset {
  const char* path;          // as requested, "/" for the page
  const char* content_type;
  const unsigned char* data;
  std::size_t size;
};

extern const Asset kAssets[];
extern const std::size_t kAssetCount;

}  // namespace zl

#endif  // ZLADDER_SERVER_ASSETS_H_

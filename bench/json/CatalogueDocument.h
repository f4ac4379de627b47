// A generated show catalogue shaped like the server's "tv_lite.json": an array of show
// objects with Russian titles and descriptions, poster addresses with escaped slashes, genre
// lists joined by "#", ratings with one decimal. The same seed always gives the same text.
#pragma once

#include <cstddef>
#include <string>

namespace Bench {

std::string makeCatalogueDocument(size_t showCount);

} // namespace Bench

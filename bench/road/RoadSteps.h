// The episode road's two steps, shared by the benchmarks that time it: the episode as the
// details imports leave it in the store, and its transfer (the popup's resolution on the demo
// video site, then the download queue's download of the best quality) to the download
// notification.
#pragma once

#include "app/Episode.h"
#include "demo/Catalogue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Bench {

// The show, the episode and its voice-over as the details imports leave them.
std::shared_ptr<Episode> storeEpisode(const Demo::Catalogue::Place& place, const std::string& siteBase);

// The popup's resolution, then the download button's queueing, to the download notification;
// the seconds it took (the resolution's part in `resolutionSeconds`). Ends the process with a
// message when a step fails or the file has not `expected` bytes.
double roadDownloadSeconds(const std::shared_ptr<Episode>& episode, uint64_t expected,
                           double* resolutionSeconds = nullptr);

} // namespace Bench

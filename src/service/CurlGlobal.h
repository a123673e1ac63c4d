#pragma once

namespace morlix {

// libcurl's process-wide set-up, done once before the first handle is made. Safe from any thread.
void ensureCurlGlobalInit();

} // namespace morlix

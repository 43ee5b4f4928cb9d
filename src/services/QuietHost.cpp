/*
 * Gives the calling thread a fresh QuietHost, replacing its previous host.
 */
#include "services/QuietHost.h"

#include <memory>

#include "services/NativeCodeLauncher.h"

void QuietHost::installOnThisThread() { NativeCodeLauncher::setHost(std::make_shared<QuietHost>()); }

/*
 * Hands a newly made QuietHost to NativeCodeLauncher on each call.
 */
#include "QuietHost.h"

#include <memory>

#include "bridge/NativeCodeLauncher.h"

void QuietHost::installOnThisThread() { NativeCodeLauncher::setHost(std::make_shared<QuietHost>()); }

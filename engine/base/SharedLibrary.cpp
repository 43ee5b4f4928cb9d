#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
    // Local symbols: the library joins no global search list, so the lookups of
    // every library loaded later (the graphics driver's) stay as short as they were.
    for (const char* name : names) {
        handle_ = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
        if (handle_) {
            error_.clear();
            return;
        }
        const char* why = dlerror();
        if (!error_.empty()) error_ += "; ";
        error_ += why ? why : name;
    }
    if (error_.empty()) error_ = "no library named";
}

SharedLibrary::~SharedLibrary() {
    if (handle_) dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();
    void* found = dlsym(handle_, name);
    if (!found && error_.empty()) error_ = std::string("missing symbol ") + name;
    return found;
}

}  // namespace engine

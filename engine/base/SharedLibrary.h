#pragma once
// A shared library opened while the program runs (dlopen), for the large
// libraries that only some runs need: a start-up that never asks for them
// never loads them, nor the dozens of libraries they pull in.

#include <initializer_list>
#include <string>

namespace engine {

class SharedLibrary {
public:
    /// Opens the first of `names` (sonames such as "libcurl.so.4") that loads;
    /// its symbols stay private to it. error() tells why when none does.
    explicit SharedLibrary(std::initializer_list<const char*> names);
    /// Closes the library: nothing taken from it may be used afterwards.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    /// True when a library was opened and every bind() so far found its symbol.
    bool ok() const { return handle_ != nullptr && error_.empty(); }
    /// Why the library or a symbol is missing; "" when ok().
    const std::string& error() const { return error_; }

    /// Points `function` at the library's symbol `name`; a missing one makes
    /// ok() false (and leaves `function` null). Declare `function` with the
    /// type of the library's own declaration, e.g. decltype(&curl_easy_init).
    template <class Function>
    void bind(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
    }

private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine

// Property-list reader: any text either fails with a message or gives a value
// whose written form reads back to the same written form.

#include "FuzzSupport.h"
#include "engine/io/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const engine::PlistReadResult read = engine::parsePropertyList(fuzz::text(data, size));
    if (!read.ok()) {
        fuzz::require(read.value.isNull(), "a failed reading holds no value");
        return 0;
    }
    // Compared as text: a real may be NaN, which never equals itself as a value.
    const std::string written = engine::formatPropertyList(read.value);
    const engine::PlistReadResult again = engine::parsePropertyList(written);
    fuzz::require(again.ok(), "the written form of a read value reads back");
    fuzz::require(engine::formatPropertyList(again.value) == written,
                  "writing, reading and writing again gives the same text");
    return 0;
}

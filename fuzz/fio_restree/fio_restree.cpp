// Loads arbitrary bytes as a resource tree, plain and merged, then saves what was loaded.
#include <cstdint>

#include "engine/fio/fio_resnode.h"
#include "engine/uti/uti_byteblob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    uti_byteblob in;
    in.setdata(data, static_cast<int>(size));
    fio_resnode root;
    root.load(in, false);
    in.seek(0, 0);
    root.load(in, true);
    uti_byteblob out;
    root.save(out, true);
    uti_byteblob again;
    again.setdata(out.getdataptr(), out.getsize());
    fio_resnode copy;
    copy.load(again, false);
    return 0;
}

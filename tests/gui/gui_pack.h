#pragma once
#include <string>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_byteblob.h"
#include "gui/gui_window.h"
#include "tools/lib/archive_writer.h"

// Window files and packs built the way the authoring tool builds them.
namespace guitest {

inline mtools::Bytes bytes(const uti_byteblob& b) {
    return mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize());
}

// The window file of a tree.
inline mtools::Bytes windowfile(gui_window& root, fio_archivenames* names = nullptr) {
    uti_byteblob out;
    EXPECT_EQ(root.savetree(out, names), 0);
    return bytes(out);
}

// A pack: "RES.RC" and every picture file the records name, under the names they were given.
inline mtools::ArchiveWriter pack(gui_window& root, fio_archivenames& names) {
    mtools::ArchiveWriter p;
    p.add("RES.RC", windowfile(root, &names));
    for (int i = 0; i < names.getcount(); ++i) {
        fio_file f(names.getfilename(i));
        std::vector<unsigned char> data;
        EXPECT_GE(f.readall(data), 0) << names.getfilename(i).c_str();
        p.add(names.getarchivename(i).c_str(), mtools::Bytes(data.begin(), data.end()));
    }
    return p;
}

// The names that save a tree loaded from a pack under the pack's own entry names.
inline void packnames(fio_file& pack, fio_archivenames& names) {
    for (int i = 0; i < pack.getentrycount(); ++i) {
        const uti_string entry = pack.getentry(i).name;
        names.add(pack.getname() + "|" + entry, entry);
    }
}

} // namespace guitest

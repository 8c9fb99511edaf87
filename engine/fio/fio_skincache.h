#pragma once
#include <memory>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"

// One referenced skin: its name, its parsed tree and its archive, kept open while it lives.
struct fio_skincacheentry {
    uti_string skinfile;
    fio_resnode root;
    fio_file archive;
};

// The application's list of referenced skins.
using fio_skincache = std::vector<std::unique_ptr<fio_skincacheentry>>;

// Appends a new entry (empty tree, closed archive); null when it cannot be created.
fio_skincacheentry* fio_skincacheadd(fio_skincache& cache, const uti_string& skinfile);

// Opens the file of the key at path (from root) into out: a plain value is an entry of the
// container; "~REF:skin" resolves the same path in that skin, whose tree is loaded into the
// cache on first use. Returns true; throws a uti_string that says what failed.
bool safereferenceopen(fio_file& out, const uti_string& path, fio_resnode* root, fio_file* container,
                       fio_skincache& cache);
bool safereferenceopen(fio_file& out, fio_resitem* item, fio_file* container, fio_skincache& cache);

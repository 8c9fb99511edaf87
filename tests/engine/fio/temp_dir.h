#pragma once
#include "support/temp_folder.h"

// A fresh folder under $TMPDIR made the working directory for one test, removed afterwards.
class TempDir : public mt_test::TempWorkingFolder {
public:
    TempDir() : TempWorkingFolder("mt-fio") {}
};

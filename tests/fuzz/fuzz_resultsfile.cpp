// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// A results file as found on disk: merged with new results (the follower's write) and read
// for the report page. Hostile content is refused with the error type; what the merge writes
// must read back whole and merge again to the same bytes.
#include "FuzzSupport.h"
#include "ResultsFile.h"

#include <QFileInfo>

namespace {

const HardwareCheckList &newResults()
{
    static const HardwareCheckList results{
        HardwareCheck::parse(R"({"wifi":1})"),
        HardwareCheck::parse(R"({"camera":-1,"wifi":0})"),
        HardwareCheck::parse(R"({"speaker":"1"})"),
    };
    return results;
}

void checkMerge(const QByteArray &content)
{
    QByteArray merged;
    try {
        merged = ResultsFile::merge(content, newResults());
    } catch (const ResultsFile::Error &) {
        return;
    }
    HardwareCheckList checks;
    try {
        checks = ResultsFile::decode(merged);
    } catch (const ResultsFile::Error &) {
        fuzz::fail("the reader refuses what the merge wrote");
    }
    for (const HardwareCheck &check : checks)
        fuzz::require(check.is_object() && check.size() == 1, "a written check is not a one-member object");
    // The new results win over whatever the old file held.
    const auto valueOf = [&](const char *name) {
        for (const HardwareCheck &check : checks)
            if (check.contains(name))
                return check.at(name);
        return HardwareCheck();
    };
    fuzz::require(valueOf("wifi") == 0 && valueOf("camera") == -1 && valueOf("speaker") == "1",
                  "a new result did not override the old file");
    try {
        fuzz::require(ResultsFile::merge(merged, {}) == merged, "merging a written file again changed it");
    } catch (const ResultsFile::Error &) {
        fuzz::fail("the merge refuses what it wrote");
    }
}

void checkRead(const QByteArray &content)
{
    try {
        for (const HardwareCheck &check : ResultsFile::decode(content))
            fuzz::require(check.is_object(), "the reader passed an element that is not an object");
    } catch (const ResultsFile::Error &) {
    }
}

// A device id comes from the phone: a name it gives is a plain file name or nothing.
void checkFileNames(const QByteArray &content)
{
    const QString id = QString::fromUtf8(content.left(64));
    for (const FileNameRules rules : {FileNameRules::Posix, FileNameRules::Windows}) {
        if (const auto name = ResultsFile::fileName(id, rules))
            fuzz::require(QFileInfo(*name).fileName() == *name, "a device id names a file outside the folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    checkMerge(content);
    checkRead(content);
    checkFileNames(content);
    return 0;
}

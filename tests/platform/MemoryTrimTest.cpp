#include "MemoryTrim.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace {

qint64 ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace

// Freed heap blocks below a block still in use stay resident until the heap is trimmed.
TEST(MemoryTrim, GivesFreedHeapMemoryBack) {
    constexpr size_t kBlock = 64 * 1024;
    constexpr int kBlocks = 1024; // 64 MB
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.emplace_back(new char[kBlock]);
        std::memset(blocks.back().get(), 1, kBlock);
    }
    auto pin = std::make_unique<char[]>(kBlock); // keeps the top of the heap in use
    blocks.clear();

    const qint64 before = ResidentBytes();
    EXPECT_TRUE(TrimWorkingSet());
    const qint64 after = ResidentBytes();
    std::cout << "resident before trim " << before / 1024 << " KiB, after " << after / 1024 << " KiB\n";
    EXPECT_LT(after, before - qint64(kBlock) * kBlocks / 2);
}

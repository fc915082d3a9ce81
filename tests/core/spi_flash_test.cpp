/*
 * Runs two flash chip families against an in-memory store and checks where in it each operation
 * lands. The store starts all zero, so a test can write through the device, compare raw store
 * bytes at the computed offset, and sweep the rest for stray changes. The staging buffer
 * g_flashPageBuffer is one global used with both families, so tests fill it before relying on its
 * contents.
 */
#include "core/spi_flash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/eeprom.h"
#include "platform/backing_store.h"

namespace {

// A flash device of its own over a freshly allocated (all zero) store.
template <typename Flash>
class FlashWithStore {
public:
    // flash is declared before store_ and is therefore already built when its store size is asked
    // for.
    FlashWithStore() : store_(platform::AllocateBackingStore(flash.GetStoreSize())) {
        attached = flash.AttachStore(store_.data.get(), store_.size);
    }
    // Detaching comes first; the members, and with them the store's memory, are released after
    // this body.
    ~FlashWithStore() { flash.DetachStore(); }

    uint8_t* Byte(size_t offset) { return store_.data.get() + offset; }
    // Pages lie end to end behind the header, so page 7 of 4096 bytes starts at 512 + 28672 =
    // 29184.
    uint8_t* Page(uint32_t page) { return Byte(kFlashStoreHeader + size_t{page} * flash.GetPageSize()); }
    // Whether every byte outside [begin, end) is still zero.
    bool AllZeroExcept(size_t begin, size_t end) {
        // With begin and end both 0 the first range is empty and the second is the whole store.
        return IsZero(0, begin) && IsZero(end, store_.size);
    }

    Flash flash;
    bool attached = false;

private:
    // Compares blocks of up to 4096 bytes, the last one cut to what is left; an empty range counts
    // as zero.
    bool IsZero(size_t from, size_t to) {
        static const uint8_t kZero[4096] = {};
        for (size_t i = from; i < to; i += sizeof kZero) {
            const size_t n = std::min(sizeof kZero, to - i);
            if (std::memcmp(store_.data.get() + i, kZero, n) != 0) return false;
        }
        return true;
    }

    platform::BackingStore store_;
};

TEST(SpiFlashTest, GeometryOfBothFamilies) {
    CAtmelFlash atmel;
    CWinbondFlash winbond;
    EXPECT_EQ(atmel.GetChipType(), 1);
    EXPECT_EQ(atmel.GetCapacity(), uint32_t{atmel.GetChipCount()} * atmel.GetPagesPerChip() * atmel.GetPageSize());
    EXPECT_EQ(winbond.GetChipType(), 2);
    EXPECT_EQ(winbond.GetCapacity(),
              uint32_t{winbond.GetChipCount()} * winbond.GetPagesPerChip() * winbond.GetPageSize());
    // 12288 pages of 4096 bytes plus the 512-byte header.
    EXPECT_EQ(winbond.GetStoreSize(), 50332160u);
    EXPECT_TRUE(SelectDataFlash());
    EXPECT_EQ(g_dataFlash, &g_winbondFlash);
}

TEST(SpiFlashTest, ChipOfPage) {
    CAtmelFlash atmel;
    CWinbondFlash winbond;
    // The chip is the page divided by the pages per chip, 4096 here and 8192 for the other family:
    // 12287 / 4096 gives 2.
    const std::pair<uint16_t, uint8_t> winbondCases[] = {{0, 0}, {4095, 0}, {4096, 1}, {12287, 2}};
    for (auto [page, chip] : winbondCases) EXPECT_EQ(winbond.GetChipOfPage(page), chip) << page;
    const std::pair<uint16_t, uint8_t> atmelCases[] = {{8191, 0}, {8192, 1}, {32767, 3}};
    for (auto [page, chip] : atmelCases) EXPECT_EQ(atmel.GetChipOfPage(page), chip) << page;
}

TEST(SpiFlashTest, WinbondWriteBytesProgramsPiecesAtTheBoundary) {
    using Pieces = std::vector<std::pair<uint32_t, uint32_t>>;
    Pieces pieces;
    // A program command on such a chip wraps inside its 256-byte block, so a write across the
    // boundary must be split: 250 to 255 are 6 bytes, the other 14 start at 256.
    ForEachPagePiece(250, 20, CWinbondFlash::kProgramPieceSize,
                     [&](uint32_t at, uint32_t n) { pieces.emplace_back(at, n); });
    EXPECT_EQ(pieces, (Pieces{{250, 6}, {256, 14}}));

    FlashWithStore<CWinbondFlash> f;
    ASSERT_TRUE(f.attached);
    uint8_t data[20];
    for (int i = 0; i < 20; ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_TRUE(f.flash.WriteBytes(7, 250, data, 20));
    EXPECT_EQ(0, std::memcmp(f.Page(7) + 250, data, 20));
    const size_t begin = f.Page(7) + 250 - f.Byte(0);
    EXPECT_TRUE(f.AllZeroExcept(begin, begin + 20));

    uint8_t back[20] = {};
    ASSERT_TRUE(f.flash.ReadBytes(7, 250, back, 20));
    EXPECT_EQ(0, std::memcmp(back, data, 20));
}

TEST(SpiFlashTest, WinbondPagesOfLaterChipsLieInTheirChipBlock) {
    FlashWithStore<CWinbondFlash> f;
    ASSERT_TRUE(f.attached);
    const uint8_t value = 0x3C;
    ASSERT_TRUE(f.flash.WriteBytes(4097, 5, &value, 1));
    // Page 4097 is page 1 of chip 1, and a chip block is 4096 * 4096 = 0x1000000 bytes.
    EXPECT_EQ(*f.Byte(512 + 0x1000000 + 1 * 4096 + 5), value);
}

TEST(SpiFlashTest, ErasePageFillsExactlyThatPage) {
    FlashWithStore<CWinbondFlash> f;
    ASSERT_TRUE(f.attached);
    ASSERT_TRUE(f.flash.ErasePage(504));
    const size_t begin = 512 + size_t{504} * 4096, end = 512 + size_t{505} * 4096;
    for (size_t i = begin; i < end; ++i) ASSERT_EQ(*f.Byte(i), 0xFF) << i;
    EXPECT_TRUE(f.AllZeroExcept(begin, end));
}

TEST(SpiFlashTest, PageBufferRoundTripAndCutAtPageEnd) {
    FlashWithStore<CAtmelFlash> f;
    ASSERT_TRUE(f.attached);
    uint8_t data[56];
    // Starting at 1 keeps every data byte nonzero, so a byte that was not written shows.
    for (int i = 0; i < 56; ++i) data[i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(f.flash.WriteBytes(100, 1000, data, 56));
    EXPECT_EQ(0, std::memcmp(f.Page(100) + 1000, data, 56));
    const size_t begin = f.Page(100) + 1000 - f.Byte(0);
    EXPECT_TRUE(f.AllZeroExcept(begin, begin + 56));

    // A buffer copy is cut at the end of the chip's page.
    std::memset(g_flashPageBuffer, 0, kFlashPageBufferSize);
    uint8_t ones[20];
    std::memset(ones, 1, sizeof ones);
    // Only 6 of the 20 bytes fit, at 1050 to 1055; the cut copy still reports success, while a
    // start at 1056 is refused.
    ASSERT_TRUE(f.flash.WriteBuffer(1050, 1, ones, 20, 0));
    EXPECT_EQ(g_flashPageBuffer[1055], 1);
    EXPECT_EQ(g_flashPageBuffer[1056], 0);
    EXPECT_FALSE(f.flash.WriteBuffer(1056, 1, ones, 1, 0));

    FlashWithStore<CWinbondFlash> w;
    ASSERT_TRUE(w.attached);
    std::memset(g_flashPageBuffer, 0x77, kFlashPageBufferSize);
    ASSERT_TRUE(w.flash.ProgramBuffer(9, 1));
    // Clearing the buffer makes sure the 0x77 read below came back from the store.
    std::memset(g_flashPageBuffer, 0, kFlashPageBufferSize);
    ASSERT_TRUE(w.flash.LoadBuffer(9, 1));
    uint8_t out[4] = {};
    // Asks for 100 bytes, but only 4 remain from 4092; out has room for just those 4 and relies on
    // the cut.
    ASSERT_TRUE(w.flash.ReadBuffer(4092, 1, out, 100, w.flash.GetChipOfPage(9)));
    EXPECT_EQ(out[3], 0x77);
}

TEST(SpiFlashTest, OutOfRangeCallsDoNothing) {
    FlashWithStore<CWinbondFlash> f;
    ASSERT_TRUE(f.attached);
    uint8_t data[16] = {1, 2, 3};
    uint8_t page[4096];
    const uint16_t beyondPages[] = {12288, 16383, 65535};
    for (uint16_t p : beyondPages) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(f.flash.ErasePage(p));
        EXPECT_FALSE(f.flash.WritePage(0, p, page));
        EXPECT_FALSE(f.flash.WriteBytes(p, 0, data, 16));
        EXPECT_FALSE(f.flash.ReadPage(p, page));
        EXPECT_FALSE(f.flash.ProgramBuffer(p, 1));
    }
    // Unlike a buffer copy, a direct write that does not fit (4090 + 16 = 4106) is refused whole.
    EXPECT_FALSE(f.flash.WriteBytes(0, 4090, data, 16));   // runs past the page end
    EXPECT_FALSE(f.flash.ReadBytes(0, 4096, data, 1));
    EXPECT_FALSE(f.flash.WriteBuffer(4096, 1, data, 1, 0));
    EXPECT_FALSE(f.flash.WriteBuffer(0, 1, data, 1, 3));    // no chip 3
    EXPECT_TRUE(f.AllZeroExcept(0, 0));

    FlashWithStore<CAtmelFlash> a;
    ASSERT_TRUE(a.attached);
    EXPECT_FALSE(a.flash.ErasePage(32768));
    EXPECT_FALSE(a.flash.WriteBytes(0, 1050, data, 7));
    EXPECT_TRUE(a.AllZeroExcept(0, 0));
}

TEST(SpiFlashTest, MissingStoreFailsEveryOperation) {
    CAtmelFlash atmel;
    CWinbondFlash winbond;
    uint8_t page[4096];
    // A marker to show that failed reads leave the caller's memory alone.
    std::memset(page, 0x5A, sizeof page);
    for (CSPIFlash* flash : {static_cast<CSPIFlash*>(&atmel), static_cast<CSPIFlash*>(&winbond)}) {
        SCOPED_TRACE(flash->GetChipType());
        EXPECT_FALSE(flash->IsChipPresent(0));
        EXPECT_FALSE(flash->ReadPage(0, page));
        EXPECT_FALSE(flash->WritePage(0, 0, page));
        EXPECT_FALSE(flash->ErasePage(0));
        EXPECT_FALSE(flash->ReadBytes(0, 0, page, 16));
        EXPECT_FALSE(flash->WriteBytes(0, 0, page, 16));
        EXPECT_FALSE(flash->LoadBuffer(0, 1));
        EXPECT_FALSE(flash->WriteBuffer(0, 1, page, 16, 0));
        EXPECT_FALSE(flash->ReadBuffer(0, 1, page, 16, 0));
        EXPECT_EQ(page[0], 0x5A);
    }
    // A block too small for the device is refused.
    std::vector<uint8_t> small(4096);
    // 4096 bytes against the 50332160 needed; the refusal leaves no store attached.
    EXPECT_FALSE(winbond.AttachStore(small.data(), small.size()));
    EXPECT_EQ(winbond.GetStore(), nullptr);
}

}  // namespace

/*
 * Plays hand-made block streams and checks what reaches the card. Place puts a stream at a chosen
 * address, PlaySample starts it, and PlayOut lets machine time pass so that interrupts carry the
 * walk on to the next block. The rig logs port writes in PortWrites, from which Transfers works
 * out the DMA transfers and DspWrites the bytes sent to the DSP. SamplePlaying drops to 0 when the
 * walk has ended, but stays at 1 after StopSample. Start gives each further case its own machine.
 */
#include "sound/SamplePlayback.h"

#include "platform/Events.h"
#include "platform/Pic.h"
#include "sound/SampleRig.h"

namespace {

constexpr uint8_t Fast = 246; // 10 us a sample

using SamplePlaybackTest = SampleRig;

TEST_F(SamplePlaybackTest, BlockInsideOnePageIsOneTransferThenTheEndBlock) {
    const SoundSample s = Place(0x30000, Join({SoundBlock(Fast, 0, std::vector<uint8_t>(20'000, 0x90)), {0}}));
    PlaySample(s);
    // Halt, time constant, then channel 1 masked while it is programmed: flip-flop cleared, mode,
    // address 0x0006, count 0x4E1F, page 3. It is unmasked before the DSP gets its output command.
    // The data starts 6 bytes into the block, and both counts are the length less one, 19,999.
    const std::vector<PortWrite> expected{{0x22C, 0xD0}, {0x22C, 0x40}, {0x22C, Fast}, {0x0A, 0x05},  {0x0C, 0x00},
                                          {0x0B, 0x49},  {0x02, 0x06},  {0x02, 0x00},  {0x03, 0x1F},  {0x03, 0x4E},
                                          {0x83, 0x03},  {0x0A, 0x01},  {0x22C, 0x14}, {0x22C, 0x1F}, {0x22C, 0x4E}};
    EXPECT_EQ(PortWrites, expected);
    EXPECT_EQ(SamplePlayback.SamplePlaying, 1);
    PlayOut();
    EXPECT_EQ(SamplePlayback.SamplePlaying, 0);
    EXPECT_EQ(Transfers().size(), 1u);
    EXPECT_GE(MachineTimeNs(), 200 * NsPerMs);
}

TEST_F(SamplePlaybackTest, TransfersNeverCrossA64KPage) {
    struct Case {
        uint32_t data;
        uint32_t bytes;
        std::vector<Transfer> transfers;
    };
    // The expected count is the bytes less one. From 0x2FF00 there are 0x100 bytes left in the
    // page, so 0x300 bytes split into 0x100 and 0x200; 100,000 bytes from a page start split into
    // 65,536 and 34,464.
    const Case cases[] = {
        {0x2FF00, 0x300, {{0x2FF00, 0xFF, Fast, 0x14}, {0x30000, 0x1FF, Fast, 0x14}}},
        {0x2FF00, 0xFE, {{0x2FF00, 0xFD, Fast, 0x14}}}, // ends on the page's second-to-last byte
        {0x40000, 100'000, {{0x40000, 0xFFFF, Fast, 0x14}, {0x50000, 34'463, Fast, 0x14}}},
    };
    for (const Case& c : cases) {
        Start(MachineSettings{});
        PlaySample(Place(c.data - 6, Join({SoundBlock(Fast, 0, std::vector<uint8_t>(c.bytes, 0x80)), {0}})));
        PlayOut();
        EXPECT_EQ(Transfers(), c.transfers) << std::hex << c.data << " " << c.bytes;
        EXPECT_EQ(SamplePlayback.SamplePlaying, 0);
    }
}

TEST_F(SamplePlaybackTest, ContinuationKeepsTimeConstantAndPackingAndSplitsAtItsOwnPage) {
    const std::vector<uint8_t> first = SoundBlock(200, 1, std::vector<uint8_t>(100, 0x11));
    const std::vector<uint8_t> stream = Join({first, Block(2, 0x200), std::vector<uint8_t>(0x200, 0x11), {0}});
    const uint32_t continuation = 0x2FE00 + static_cast<uint32_t>(first.size());
    PlaySample(Place(0x2FE00, stream));
    PlayOut();
    // The continuation has a 4-byte header only, so its data starts at 0x2FE6E: 402 bytes fit in
    // the page and 110 go to the next. Time constant 200 and command 0x74 come from the first
    // block.
    const std::vector<Transfer> expected{
        {0x2FE06, 99, 200, 0x74},
        {continuation + 4, static_cast<uint16_t>(0x30000 - continuation - 5), 200, 0x74},
        {0x30000, static_cast<uint16_t>(continuation + 4 + 0x200 - 0x30000 - 1), 200, 0x74}};
    EXPECT_EQ(Transfers(), expected);
}

TEST_F(SamplePlaybackTest, RepeatPlaysItsBlocksCountPlusOneTimesOrWithoutEnd) {
    // The marker block between the repeat's start and the sound is passed over without a transfer.
    const auto stream = [](uint16_t count) {
        return Join({Block(6, 2),
                     {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)},
                     Block(4, 2),
                     {1, 0},
                     SoundBlock(Fast, 0, std::vector<uint8_t>(50, 0x90)),
                     Block(7, 0),
                     {0}});
    };
    // A count of 2 means two repeats after the first pass, so three transfers.
    PlaySample(Place(0x30000, stream(2)));
    PlayOut();
    EXPECT_EQ(Transfers().size(), 3u);
    EXPECT_EQ(SamplePlayback.SamplePlaying, 0);
    Start(MachineSettings{});
    PlaySample(Place(0x30000, stream(0xFFFF)));
    PlayOut(100);
    EXPECT_GT(Transfers().size(), 20u);
    EXPECT_EQ(SamplePlayback.SamplePlaying, 1);
}

TEST_F(SamplePlaybackTest, SilenceBlockSendsItsLengthAndEndsByInterrupt) {
    PlaySample(Place(0x30000, Join({Block(3, 3), {0xE7, 0x03, 166}, {0}})));
    // The block stores 999, the length less one; the DSP's silence command is sent 1000, 0x03E8.
    EXPECT_EQ(DspWrites(), (std::vector<uint8_t>{0xD0, 0x40, 166, 0x80, 0xE8, 0x03}));
    EXPECT_EQ(SamplePlayback.SilencePending, 1);
    PlayOut();
    EXPECT_EQ(SamplePlayback.SamplePlaying, 0);
    EXPECT_GE(MachineTimeNs(), 90 * NsPerMs); // 1000 samples of 90 us
}

TEST_F(SamplePlaybackTest, FormattedBlockPlaysMonoEightBitAndSkipsStereo) {
    const auto formatted = [](uint8_t channels) {
        return Join(
            {Block(9, 12 + 40), {0x22, 0x56, 0, 0, 8, channels, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>(40, 0x90)});
    };
    PlaySample(Place(0x30000, Join({formatted(1), {0}})));
    PlayOut();
    // The rate 0x5622 is 22,050 Hz, about 45 us a sample, which gives 256 - 45 = 211. The data
    // follows the 4-byte header and 12 format bytes, at 0x30010.
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x30010, 39, 211, 0x14}}));
    Start(MachineSettings{});
    PlaySample(Place(0x30000, Join({formatted(2), SoundBlock(Fast, 0, {1, 2, 3}), {0}})));
    PlayOut();
    // The stereo block takes 4 + 12 + 40 = 56 bytes, and the next block's data lies 6 bytes
    // further on.
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x30000 + 56 + 6, 2, Fast, 0x14}}));
}

// A length whose pointer steps come round to the same block (16 MB on a 1 MB machine), or
// run past the sample's end, ends the walk instead of looping in it.
TEST_F(SamplePlaybackTest, BlockLengthPastTheSampleEndEndsTheWalk) {
    // 0xFFFFFC plus the 4-byte header is exactly 16 MB, which leads back to the same block; 100
    // runs past the 14-byte stream.
    for (const uint32_t length : {0xFFFFFCu, 0xFFFFFFu, 100u}) {
        Start(MachineSettings{});
        PlaySample(Place(0x30000, Join({Block(0x55, length), SoundBlock(Fast, 0, {1, 2, 3}), {0}})));
        EXPECT_EQ(SamplePlayback.SamplePlaying, 0) << length;
        EXPECT_TRUE(Transfers().empty()) << length;
    }
}

TEST_F(SamplePlaybackTest, FailedLoadOnlyHaltsAndANewSampleStartsOver) {
    PlaySample(Place(0x30000, Join({SoundBlock(Fast, 0, std::vector<uint8_t>(5000, 0x90)), {0}})));
    PortWrites.clear();
    PlaySample(SoundSample{});
    EXPECT_EQ(DspWrites(), (std::vector<uint8_t>{0xD0}));
    EXPECT_EQ(SamplePlayback.SamplePlaying, 0);
    AdvanceBy(100 * NsPerMs);
    EXPECT_EQ(DspWrites(), (std::vector<uint8_t>{0xD0})) << "the halted transfer never interrupts";
    PlaySample(Place(0x40000, Join({SoundBlock(Fast, 0, {1, 2}), {0}})));
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x40006, 1, Fast, 0x14}}));
}

TEST_F(SamplePlaybackTest, StopSampleHaltsButLeavesSamplePlaying) {
    PlaySample(Place(0x30000, Join({SoundBlock(Fast, 0, std::vector<uint8_t>(5000, 0x90)), {0}})));
    StopSample();
    AdvanceBy(200 * NsPerMs);
    // The halted transfer raises no interrupt, so nothing clears the flag.
    EXPECT_EQ(SamplePlayback.SamplePlaying, 1);
}

TEST_F(SamplePlaybackTest, LineTenAndChannelThree) {
    MachineSettings settings;
    settings.soundCard = SoundCardSettings{true, 0x220, 10, 3};
    Start(settings);
    PlaySample(Place(0x30000, Join({SoundBlock(Fast, 0, {1, 2, 3}), SoundBlock(Fast, 0, {1, 2, 3}), {0}})));
    PlayOut();
    int endsOfInterrupt[2] = {0, 0};
    bool otherChannel = false;
    for (const PortWrite& w : PortWrites) {
        if (w.value == 0x20 && (w.port == 0x20 || w.port == 0xA0)) ++endsOfInterrupt[w.port == 0xA0];
        if (w.port == 0x02 || w.port == 0x03 || w.port == 0x83) otherChannel = true;
    }
    EXPECT_EQ(endsOfInterrupt[0], 2);
    EXPECT_EQ(endsOfInterrupt[1], 2);
    EXPECT_FALSE(otherChannel);
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x30006, 2, Fast, 0x14}, {0x3000F, 2, Fast, 0x14}}));
    // Channel 3 has its page register at 0x82, and its number is in the low bits of the mode 0x4B.
    EXPECT_EQ(std::count(PortWrites.begin(), PortWrites.end(), PortWrite{0x82, 0x03}), 2);
    EXPECT_EQ(std::count(PortWrites.begin(), PortWrites.end(), PortWrite{0x0B, 0x4B}), 2);
}

TEST_F(SamplePlaybackTest, TheWalkEndsAtTheSamplesEnd) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        size_t transfers;
    };
    // A block that overstates its length still plays once. The endless repeat has to be given up
    // because no pass yields anything to play, and empty sound blocks or a packing without a
    // command are passed over.
    const Case cases[] = {
        {"no end block", SoundBlock(Fast, 0, {1, 2, 3}), 1},
        {"a block longer than the stream", Join({Block(1, 1000), {Fast, 0, 1, 2, 3}}), 1},
        {"an endless repeat of nothing", Join({Block(6, 2), {0xFF, 0xFF}, Block(4, 2), {1, 0}, Block(7, 0)}), 0},
        {"a sound block without bytes",
         Join({SoundBlock(Fast, 0, {}), Block(9, 12), {0, 0, 0, 0, 8, 1, 0, 0, 0, 0, 0, 0}, {0}}), 0},
        {"a packing without a command", Join({SoundBlock(Fast, 4, {1, 2}), {0}}), 0},
    };
    for (const Case& c : cases) {
        Start(MachineSettings{});
        PlaySample(Place(0x30000, c.stream));
        PlayOut();
        EXPECT_EQ(SamplePlayback.SamplePlaying, 0) << c.what;
        EXPECT_EQ(Transfers().size(), c.transfers) << c.what;
    }
}

TEST_F(SamplePlaybackTest, EventNamesTheFilePlayed) {
    WriteBytes(folder / "data" / "Land1.gld", Join({std::vector<uint8_t>(26, 0), SoundBlock(Fast, 0, {1}), {0}}));
    SoundSample s;
    LoadSample("Land1.gld", s);
    ASSERT_TRUE(OpenEventsFile((folder / "ev.jsonl").string()));
    PlaySample(s);
    PlaySample(SoundSample{});
    CloseEventsFile();
    const std::vector<uint8_t> bytes = ReadBytes(folder / "ev.jsonl");
    const std::string log(bytes.begin(), bytes.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "nothing for a sample that was not loaded";
    EXPECT_NE(log.find(",\"event\":\"sample\",\"file\":\"Land1.gld\"}\n"), std::string::npos) << log;
}

TEST_F(SamplePlaybackTest, ExitStepResetsTheCardAndUnhooksItsLine) {
    // The step is expected to put both of these back: the exit step registered before it and the
    // vector that was in place before the hook.
    void (*const earlier)() = SamplePlayback.SavedExitStep;
    const InterruptHandler saved = SoundConfig.SoundCard.savedVector;
    Runtime.exitProc();
    EXPECT_EQ(Runtime.exitProc, earlier);
    EXPECT_EQ(GetInterruptVector(0x0D), saved);
    EXPECT_EQ(SoundConfig.SoundCard.irqHooked, 0);
    // Port 0x226 is the card's reset port, and writing 1 starts the reset.
    EXPECT_EQ(std::count(PortWrites.begin(), PortWrites.end(), PortWrite{0x226, 1}), 1);
    // Before the card was detected, the step leaves the card alone.
    Boot(MachineSettings{});
    SamplePlaybackStartup();
    PortWrites.clear();
    Runtime.exitProc();
    EXPECT_TRUE(PortWrites.empty());
}

} // namespace

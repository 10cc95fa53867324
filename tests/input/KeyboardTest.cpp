/*
 * Feeds raw scan codes through the simulated keyboard controller and checks the flags that the
 * installed handler keeps in Keyboard. Set-up installs the handler; tests that need the system's
 * own handler, or another one on vector 9, remove it first. A byte below 0x80 is a press, and the
 * same byte with 0x80 added is the release. The later tests cover the bytes handed on after
 * Ctrl+Alt+Esc, installing and removing, the exit step and the wait for a key stroke, with time
 * measured on the machine's clock.
 */
#include "input/Keyboard.h"

#include <functional>

#include "Fixture.h"
#include "platform/Bios.h"
#include "platform/KeyboardController.h"
#include "platform/Pic.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"

namespace {

class KeyboardTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        InstallKeyboard();
    }
    // Each byte arrives and is handled before the next.
    static void Type(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            KbcArrive(MachineTimeNs(), b);
            // One nanosecond more than the controller's spacing, so that the byte has been
            // delivered and handled before the caller looks at a flag or the next byte arrives.
            AdvanceBy(KeyboardByteSpacingNs + 1);
        }
    }
    // Bytes arriving later, at the given milliseconds from now.
    static void TypeLater(std::initializer_list<std::pair<int, uint8_t>> arrivals) {
        const int64_t now = MachineTimeNs();
        for (const auto& [ms, b] : arrivals) KbcArrive(now + ms * NsPerMs, b);
    }
};

using Flag = std::function<uint8_t&(KeyboardState&)>;

TEST_F(KeyboardTest, EachRowSetsAndClearsOnlyItsFlag) {
    struct Row {
        uint8_t make;
        Flag flag;
    };
    // A row pairs a press code with the one flag it drives. The flag is a function of the state
    // and not an address, so that the same row can be applied to the expected copy.
    std::vector<Row> rows = {
        {0x01, [](KeyboardState& k) -> uint8_t& { return k.KeyEsc; }},
        {0x1C, [](KeyboardState& k) -> uint8_t& { return k.KeyEnter; }},
        {0x39, [](KeyboardState& k) -> uint8_t& { return k.KeySpace; }},
        {0x0F, [](KeyboardState& k) -> uint8_t& { return k.KeyTab; }},
        {0x19, [](KeyboardState& k) -> uint8_t& { return k.KeyP; }},
        {0x10, [](KeyboardState& k) -> uint8_t& { return k.KeyQ; }},
        {0x1D, [](KeyboardState& k) -> uint8_t& { return k.KeyCtrl; }},
        {0x38, [](KeyboardState& k) -> uint8_t& { return k.KeyAlt; }},
        {0x5C, [](KeyboardState& k) -> uint8_t& { return k.KeyScan5C; }},
        {0x5D, [](KeyboardState& k) -> uint8_t& { return k.KeyScan5D; }},
        {0x50, [](KeyboardState& k) -> uint8_t& { return k.ArrowPad[2]; }},
        {0x4B, [](KeyboardState& k) -> uint8_t& { return k.ArrowPad[4]; }},
        {0x4D, [](KeyboardState& k) -> uint8_t& { return k.ArrowPad[6]; }},
        {0x48, [](KeyboardState& k) -> uint8_t& { return k.ArrowPad[8]; }},
        {0x2D, [](KeyboardState& k) -> uint8_t& { return k.LetterPad[2]; }},
        {0x1E, [](KeyboardState& k) -> uint8_t& { return k.LetterPad[4]; }},
        {0x20, [](KeyboardState& k) -> uint8_t& { return k.LetterPad[6]; }},
        {0x11, [](KeyboardState& k) -> uint8_t& { return k.LetterPad[8]; }},
        {0x57, [](KeyboardState& k) -> uint8_t& { return k.FunctionKeys[11]; }},
        {0x58, [](KeyboardState& k) -> uint8_t& { return k.FunctionKeys[12]; }},
    };
    // F1 to F10 have consecutive codes, 0x3B for i = 1 up to 0x44 for i = 10. F11 and F12 lie
    // apart at 0x57 and 0x58 and so have rows of their own above.
    for (int i = 1; i <= 10; ++i)
        rows.push_back({static_cast<uint8_t>(0x3A + i),
                        [i](KeyboardState& k) -> uint8_t& { return k.FunctionKeys[static_cast<size_t>(i)]; }});
    for (const Row& row : rows) {
        // The whole state is copied and compared, so a byte that touches any other flag fails the
        // row too.
        KeyboardState expected = Keyboard;
        Type({row.make});
        row.flag(expected) = 1;
        expected.AnyKeyDown = 1;
        EXPECT_EQ(Keyboard, expected) << std::hex << int{row.make};
        Type({static_cast<uint8_t>(row.make | 0x80)});
        row.flag(expected) = 0;
        expected.AnyKeyDown = 0;
        EXPECT_EQ(Keyboard, expected) << std::hex << int{row.make | 0x80};
    }
    // Bytes without a row: S, its break, the prefix, Backspace's break.
    for (const uint8_t byte : {0x1F, 0x9F, 0xE0, 0x8E, 0x80, 0x00}) {
        KeyboardState expected = Keyboard;
        Type({byte});
        // Even an unknown byte moves AnyKeyDown, by its top bit alone: 0x1F and 0x00 set it, while
        // 0x9F, 0xE0, 0x8E and 0x80 clear it.
        expected.AnyKeyDown = byte < 0x80;
        EXPECT_EQ(Keyboard, expected) << std::hex << int{byte};
    }
    // The system saw none of it.
    EXPECT_FALSE(BiosKeyPressed());
}

TEST_F(KeyboardTest, PrefixedBytesActAsTheirTwins) {
    Type({0xE0});
    EXPECT_EQ(Keyboard.AnyKeyDown, 0);
    Type({0x48});
    EXPECT_EQ(Keyboard.ArrowPad[8], 1);
    // The handler ignores the prefix, so 0xE0 0x2A counts as the left Shift going down, though no
    // Shift key need have been touched.
    Type({0xE0, 0x2A});
    EXPECT_EQ(Keyboard.KeyLeftShift, 1);
    EXPECT_EQ(Keyboard.KeyShift, 1);
    Type({0xE0, 0xAA});
    EXPECT_EQ(Keyboard.KeyLeftShift, 0);
    EXPECT_EQ(Keyboard.KeyShift, 0);
}

TEST_F(KeyboardTest, AnyKeyDownFollowsTheLastByteOnly) {
    Type({0x1E, 0x20, 0xA0}); // hold A, press and release D
    EXPECT_EQ(Keyboard.LetterPad[4], 1);
    EXPECT_EQ(Keyboard.AnyKeyDown, 0);
    Type({0x1E}); // A's automatic repeat
    EXPECT_EQ(Keyboard.AnyKeyDown, 1);
}

TEST_F(KeyboardTest, ShiftIsEitherShiftKey) {
    // After 0x2A and 0x36 both keys are down, so 0xAA releases only the left one and KeyShift
    // stays 1 until 0xB6.
    const std::pair<uint8_t, uint8_t> steps[] = {{0x2A, 1}, {0x36, 1}, {0xAA, 1}, {0xB6, 0}, {0x36, 1}, {0xB6, 0}};
    for (const auto& [byte, shift] : steps) {
        Type({byte});
        EXPECT_EQ(Keyboard.KeyShift, shift) << std::hex << int{byte};
    }
}

std::vector<std::pair<uint8_t, bool>> Handed; // byte, still in service at entry

void RecordingHandler() {
    Handed.emplace_back(PortIn(KeyboardDataPort), (Pic.chips[0].inService & 0x02) != 0);
    PortOut(PicMasterCommand, 0x20);
}

TEST_F(KeyboardTest, CtrlAltEscHandsEveryLaterByteOnWithoutItsOwnEndOfInterrupt) {
    // The handler goes out and in again around the vector change because installing is what saves
    // the current vector, and bytes are handed on to the saved one.
    RemoveKeyboard();
    Handed.clear();
    SetInterruptVector(9, RecordingHandler);
    InstallKeyboard();
    Type({0x1D, 0x38});
    EXPECT_TRUE(Handed.empty());
    // Esc completes the combination and is itself the first byte handed on. Releasing the three
    // keys does not end it, and the A at the end still sets its own flag as well.
    Type({0x01, 0x81, 0x9D, 0xB8, 0x1E});
    EXPECT_EQ(Keyboard.KeyboardPassOn, 1);
    EXPECT_EQ(Keyboard.LetterPad[4], 1);
    EXPECT_EQ(Handed, (std::vector<std::pair<uint8_t, bool>>{
                          {0x01, true}, {0x81, true}, {0x9D, true}, {0xB8, true}, {0x1E, true}}));
    InstallKeyboard(); // installed already: changes nothing
    EXPECT_EQ(Keyboard.KeyboardPassOn, 1);
    RemoveKeyboard();
    InstallKeyboard();
    EXPECT_EQ(Keyboard.KeyboardPassOn, 0);
}

TEST_F(KeyboardTest, HandedOnKeysReachTheSystemBuffer) {
    Type({0x1E, 0x9E});
    EXPECT_FALSE(BiosKeyPressed());
    // The system never got the presses of Ctrl and Alt, which came before Esc, so it reads a plain
    // Esc (scan 0x01, character 0x1B) and a plain a (0x1E, 0x61). The releases add no key.
    Type({0x1D, 0x38, 0x01, 0x81, 0xB8, 0x9D, 0x1E, 0x9E});
    // From the Esc that completed the combination on.
    std::vector<uint16_t> keys;
    while (BiosKeyPressed()) keys.push_back(BiosReadKey());
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x011B, 0x1E61}));
}

TEST_F(KeyboardTest, InstallAndRemoveKeepTheSystemHandler) {
    InstallKeyboard(); // twice
    EXPECT_EQ(GetInterruptVector(9), KeyboardHandler);
    RemoveKeyboard();
    EXPECT_EQ(GetInterruptVector(9), BiosKeyboardHandler);
    SetInterruptVector(9, RecordingHandler);
    RemoveKeyboard(); // removed already: the vector is left alone
    EXPECT_EQ(GetInterruptVector(9), RecordingHandler);
}

TEST_F(KeyboardTest, InstallClearsAllButTheUnreadFlags) {
    // Esc is left out on purpose: with Ctrl and Alt down it would switch on the handing over of
    // bytes. The last byte is a press, so AnyKeyDown is 1 when the handler is removed.
    Type({0x1D, 0x38, 0x2A, 0x36, 0x39, 0x1C, 0x48, 0x11, 0x3B, 0x44, 0x19, 0x0F, 0x57, 0x58, 0x5C, 0x5D, 0x10});
    RemoveKeyboard();
    InstallKeyboard();
    KeyboardState expected;
    // These flags outlive a new installation. The others typed above are cleared, F1 and F10 among
    // them, while F11 and F12 stay set.
    expected.KeyP = expected.KeyTab = expected.KeyScan5C = expected.KeyScan5D = expected.KeyQ = 1;
    expected.FunctionKeys[11] = expected.FunctionKeys[12] = 1;
    expected.AnyKeyDown = 1;
    expected.KeyboardInstalled = 1;
    expected.SavedKeyboardVector = BiosKeyboardHandler;
    EXPECT_EQ(Keyboard, expected);
}

int ChainedSteps = 0;
void CountingStep() { ++ChainedSteps; }

TEST_F(KeyboardTest, ExitStepPutsTheSystemHandlerBackAndChainsOn) {
    RemoveKeyboard();
    ChainedSteps = 0;
    // CountingStep must be in place before KeyboardStartup runs, so that the keyboard's exit step
    // has something to chain on to; a count of 1 shows that it did.
    Runtime.exitProc = CountingStep;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunProgram([] {
                  KeyboardStartup();
                  InstallKeyboard();
                  RunError(200);
              }),
              200);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetInterruptVector(9), BiosKeyboardHandler);
    EXPECT_EQ(Keyboard.KeyboardInstalled, 0);
    EXPECT_EQ(ChainedSteps, 1);
}

TEST_F(KeyboardTest, WaitKeyStrokeWaitsForReleaseThenAWholeStroke) {
    struct Case {
        const char* what;
        std::vector<uint8_t> held;
        std::vector<std::pair<int, uint8_t>> later;
        int returnsAtMs;
    };
    // In the last row the release of S leaves AnyKeyDown at 0 while Up is still held. Letting go
    // of Up at 10 ms is not a stroke, so the wait ends with A's release at 30 ms.
    const Case cases[] = {
        {"nothing held", {}, {{10, 0x39}, {20, 0xB9}}, 20},
        {"Down held", {0x50}, {{10, 0xD0}, {20, 0x39}, {30, 0xB9}}, 30},
        {"Up held behind a released key", {0x48, 0x1F, 0x9F}, {{10, 0xC8}, {20, 0x1E}, {30, 0x9E}}, 30},
    };
    for (const Case& c : cases) {
        // A fresh machine for each case, so no held key carries over; the handler then has to be
        // installed again.
        Boot(MachineSettings{});
        InstallKeyboard();
        for (uint8_t b : c.held) Type({b});
        const int64_t start = MachineTimeNs();
        for (const auto& [ms, b] : c.later) KbcArrive(start + ms * NsPerMs, b);
        WaitKeyStroke();
        const int64_t returned = MachineTimeNs() - start;
        EXPECT_GE(returned, c.returnsAtMs * NsPerMs) << c.what;
        // The upper bound matters as much as the lower: the wait must notice the release within 2
        // ms.
        EXPECT_LT(returned, (c.returnsAtMs + 2) * NsPerMs) << c.what;
    }
}

TEST_F(KeyboardTest, WaitKeyStrokeWithoutTheHandlerTakesOneSystemKey) {
    RemoveKeyboard();
    Type({0x1E, 0x9E, 0x30, 0xB0}); // waiting already: dropped
    const int64_t start = MachineTimeNs();
    // Without the handler the press is enough: the wait ends at 10 ms with C, not at its release
    // at 20 ms. D comes at 30 ms, so the buffer is empty when checked.
    TypeLater({{10, 0x2E}, {20, 0xAE}, {30, 0x20}});
    WaitKeyStroke();
    EXPECT_GE(MachineTimeNs() - start, 10 * NsPerMs);
    EXPECT_LT(MachineTimeNs() - start, 12 * NsPerMs);
    EXPECT_FALSE(BiosKeyPressed());
}

} // namespace

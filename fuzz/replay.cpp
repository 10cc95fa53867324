// A replay file: parsed, written back and parsed again to the same replay; when it is
// good, prepared (its start files into the rig's save folder) and played for a while.
#include <string>

#include "FuzzRig.h"
#include "launcher/Launch.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t PlayNs = 3 * NsPerSecond;

void CheckSaveFolder(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        Require(entry.is_regular_file() && IsPlainFileName(entry.path().filename().string()),
                "a replay writes only plain files into the save folder");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ReplayParse parsed = ParseReplay(text);
    if (!parsed.error.empty()) return 0;
    const ReplayParse again = ParseReplay(FormatReplay(parsed.replay));
    Require(again.error.empty() && again.replay == parsed.replay, "a written replay reads back the same");

    FreshMachine();
    const fs::path file = RigFolder() / "fuzz.replay";
    WriteRigFile(file, Bytes(data, data + size));
    Options options;
    options.headless = true;
    options.replayFile = file.string();
    options.dataDir = RigSettings().dataDir.string();
    options.saveDir = RigSettings().saveDir.string();
    options.saveDirGiven = true;
    PlanResult prepared = PrepareRun(options, false);
    if (!prepared.error.empty()) return 0;
    CheckSaveFolder(RigSettings().saveDir);
    if (prepared.plan.stopAtNs < 0 || prepared.plan.stopAtNs > PlayNs) prepared.plan.stopAtNs = PlayNs;
    RunGame(prepared.plan, nullptr);
    return 0;
}

// From a recipe to a sample file: render, balance the loudness, quantise, lay out the blocks.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "tools/sounds/Adpcm.h"
#include "tools/sounds/Recipe.h"
#include "tools/sounds/Voc.h"

namespace {

constexpr double WindowS = 0.05;
constexpr double LimitKnee = 0.8;

// Slides the window one sample at a time by adding the new square and dropping the oldest, so a
// burst is found wherever it starts. A sound shorter than the window is still divided by the full
// length and so counts as quieter.
double LoudestWindowRms(const std::vector<double>& samples, double rateHz) {
    auto window = std::max<size_t>(1, static_cast<size_t>(WindowS * rateHz));
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        sum += samples[i] * samples[i];
        if (i >= window) sum -= samples[i - window] * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    return std::sqrt(std::max(loudest, 0.0) / static_cast<double>(window));
}

// Peaks above the knee are bent down smoothly rather than cut, so nothing clips.
double SoftLimit(double x) {
    // The tanh curve leaves the knee with slope 1, so there is no kink, and approaches 1. An input
    // of 1.0 becomes 0.8 + 0.2 * tanh(1), about 0.952.
    double m = std::abs(x);
    if (m <= LimitKnee) return x;
    double bent = LimitKnee + (1 - LimitKnee) * std::tanh((m - LimitKnee) / (1 - LimitKnee));
    return x < 0 ? -bent : bent;
}

std::vector<uint8_t> Quantise(const std::vector<double>& samples, double scale) {
    std::vector<uint8_t> out;
    out.reserve(samples.size());
    for (double x : samples) {
        // The limiter keeps within ±1, so values fall in 2..254 around the middle of 128; an input
        // of 1.0 gives 248.
        long v = std::lround(128 + 126 * SoftLimit(x * scale));
        out.push_back(static_cast<uint8_t>(std::clamp(v, 1L, 255L)));
    }
    return out;
}

using PartSamples = std::map<std::string, std::vector<uint8_t>>;

// Renders all the parts before quantising any, because one scale, set by the loudest, serves them
// all and keeps their balance with one another.
PartSamples RenderParts(const Recipe& recipe, double playRateHz) {
    std::map<std::string, std::vector<double>> rendered;
    double loudest = 0;
    for (const Part& part : recipe.parts) {
        rendered[part.name] = RenderPart(part, playRateHz);
        loudest = std::max(loudest, LoudestWindowRms(rendered[part.name], playRateHz));
    }
    if (loudest <= 0) throw std::runtime_error("the recipe makes no sound");
    // With loudness -12 the target is about 0.251; if the loudest window measures 0.1, everything
    // is multiplied by about 2.51.
    double scale = std::pow(10.0, recipe.loudnessDb / 20) / loudest;
    PartSamples parts;
    for (const auto& [name, samples] : rendered) parts[name] = Quantise(samples, scale);
    return parts;
}

void AddSound(voc::Stream& stream, const BlockStep& step, const PartSamples& parts, uint8_t tc, double rateHz) {
    if (!parts.count(step.name)) throw std::runtime_error("no part " + step.name);
    // A copy, as packing replaces the data and another step may use the same part unpacked.
    std::vector<uint8_t> data = parts.at(step.name);
    uint8_t pack = step.adpcm ? 1 : 0;
    // The whole part is packed before it is split, so the pieces form one stream whose decoder
    // state runs on through the continuations. The split size therefore counts packed bytes.
    if (step.adpcm) data = adpcm::Encode4(data);
    // 10000 bytes split at 4096 give 4096, 4096 and 1808. Without a split the first piece takes
    // everything and the loop below, whose stride would be zero, is never entered.
    size_t first = step.splitBytes > 0 ? std::min<size_t>(step.splitBytes, data.size()) : data.size();
    std::span<const uint8_t> all(data);
    if (step.op == "format") stream.SoundWithFormat(static_cast<uint32_t>(std::lround(rateHz)), pack, all.first(first));
    else stream.Sound(tc, pack, all.first(first));
    for (size_t at = first; at < data.size(); at += step.splitBytes)
        stream.Continuation(all.subspan(at, std::min<size_t>(step.splitBytes, data.size() - at)));
}

} // namespace

// The requested rate is first turned into a time constant and back, and the parts are rendered at
// the resulting rate, so pitch and length match what that constant plays.
CompiledSound CompileRecipe(const Recipe& recipe) {
    uint8_t tc = voc::TimeConstantForRate(recipe.rateHz);
    CompiledSound out;
    out.playRateHz = voc::RateForTimeConstant(tc);
    PartSamples parts = RenderParts(recipe, out.playRateHz);
    bool formatBlocks =
        std::any_of(recipe.blocks.begin(), recipe.blocks.end(), [](const BlockStep& s) { return s.op == "format"; });
    voc::Stream stream(formatBlocks);
    // The last branch can only be endrepeat for blocks from ParseBlock, which rejects unknown
    // words. A silence is rounded to samples but never shorter than one.
    for (const BlockStep& step : recipe.blocks) {
        if (step.op == "sound" || step.op == "format") AddSound(stream, step, parts, tc, recipe.rateHz);
        else if (step.op == "silence")
            stream.Silence(static_cast<uint32_t>(std::max(1L, std::lround(step.seconds * out.playRateHz))), tc);
        else if (step.op == "marker") stream.Marker(static_cast<uint16_t>(step.number));
        else if (step.op == "text") stream.Text(step.name);
        else if (step.op == "repeat") stream.RepeatStart(step.number);
        else stream.RepeatEnd();
    }
    out.file = stream.Finish();
    return out;
}

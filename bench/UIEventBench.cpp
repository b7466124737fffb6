// The UI controller's object lookup by event id in a per-frame pattern (every object of the datagen game
// project, in the order of its tree) beside the bare search of the project's tree for the same ids. That the
// lookups allocate nothing is a test of the dev build.
#include "client/frontend/UIEvent.h"
#include "gui/GUIObject.h"
#include "gui/GUIProject.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include "Beside.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every event id of the tree below the object, depth first.
void CollectIds(CGUIObject& object, std::vector<uint32_t>& ids) {
    object.GetChildList().ForEach([&](CGUIObject* child) {
        ids.push_back(child->GetEventId());
        CollectIds(*child, ids);
    });
}

void FindGameObjects(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mvl-uievent-bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        const std::vector<uint8_t> bytes = datagen::GameUIProject(1024);
        std::ofstream("game.prj", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
        std::ofstream("FontList.dat") << datagen::FontListText({{0, "DejaVu Sans"}});
    }
    CMVL_UIEvent ui;
    CGUIProject project;
    if (project.Load("game.prj", nullptr, nullptr, 2) != 1) {
        state.SkipWithError("the game project did not load");
        return;
    }
    ui.AttachProject(&project);
    CGUIObject* root = project.GetRoot();
    std::vector<uint32_t> ids;
    CollectIds(*root, ids);
    uintptr_t sink = 0;
    constexpr int kFrames = 20;
    TimeBeside(
        state,
        [&] {
            for (int f = 0; f < kFrames; ++f)
                for (uint32_t id : ids) sink += reinterpret_cast<uintptr_t>(ui.FindObject(id));
        },
        [&] {
            for (int f = 0; f < kFrames; ++f)
                for (uint32_t id : ids) sink += reinterpret_cast<uintptr_t>(root->FindById(id));
        });
    benchmark::DoNotOptimize(sink);
    state.counters["lookups_per_iteration"] = static_cast<double>(ids.size() * kFrames);
    ui.AttachProject(nullptr);
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

BENCHMARK(FindGameObjects)->UseManualTime();

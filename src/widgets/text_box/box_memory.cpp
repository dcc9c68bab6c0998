#include "widgets/text_box/box_memory.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace hashgen {

namespace {

struct Store {
    std::vector<std::pair<ImGuiID, std::unique_ptr<BoxMemory>>> boxes;
    ImGuiID primary_owner = 0;
};

// Marks our hooks among the context's.
constexpr ImGuiID kOwner = 0x77726170;  // "wrap"

void free_store(ImGuiContext*, ImGuiContextHook* hook) {
    delete static_cast<Store*>(hook->UserData);
    hook->UserData = nullptr;
}

// Runs before a frame starts, while FrameCount is still the number of the
// frame that just ended: a box used in neither that frame nor the one before
// is gone (another screen), and its layout may be large (8 bytes a line).
void drop_unused(ImGuiContext* context, ImGuiContextHook* hook) {
    auto* store = static_cast<Store*>(hook->UserData);
    if (store == nullptr) {
        return;
    }
    const int previous = context->FrameCount - 1;
    std::erase_if(store->boxes,
                  [previous](const auto& entry) { return entry.second->used_frame < previous; });
}

Store& store_of(ImGuiContext& context) {
    for (const ImGuiContextHook& hook : context.Hooks) {
        if (hook.Owner == kOwner && hook.Type == ImGuiContextHookType_Shutdown) {
            return *static_cast<Store*>(hook.UserData);
        }
    }
    auto store = std::make_unique<Store>();
    ImGuiContextHook hook;
    hook.Owner = kOwner;
    hook.UserData = store.get();
    hook.Type = ImGuiContextHookType_NewFramePre;
    hook.Callback = drop_unused;
    ImGui::AddContextHook(&context, &hook);
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = free_store;
    ImGui::AddContextHook(&context, &hook);
    return *store.release();  // owned by the shutdown hook now
}

}  // namespace

BoxMemory& box_memory(ImGuiID id) {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    Store& store = store_of(context);
    const auto found = std::find_if(store.boxes.begin(), store.boxes.end(),
                                    [id](const auto& entry) { return entry.first == id; });
    BoxMemory& memory = found != store.boxes.end()
                            ? *found->second
                            : *store.boxes.emplace_back(id, std::make_unique<BoxMemory>()).second;
    memory.used_frame = context.FrameCount;
    return memory;
}

}  // namespace hashgen

namespace hashgen {

ImGuiID& primary_owner() {
    return store_of(*ImGui::GetCurrentContext()).primary_owner;
}

}  // namespace hashgen

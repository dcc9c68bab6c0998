#include "widgets/text_box/wrap_layout_store.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace hashgen {

namespace {

struct Store {
    std::vector<std::pair<ImGuiID, std::unique_ptr<WrapLayout>>> layouts;
};

// Marks our hooks among the context's.
constexpr ImGuiID kOwner = 0x77726170;  // "wrap"

void free_store(ImGuiContext*, ImGuiContextHook* hook) {
    delete static_cast<Store*>(hook->UserData);
    hook->UserData = nullptr;
}

// A box not drawn in the last frame is gone (another screen); its layout may
// hold a copy of a large text.
void drop_unused(ImGuiContext* context, ImGuiContextHook* hook) {
    auto* store = static_cast<Store*>(hook->UserData);
    if (store == nullptr) {
        return;
    }
    const int previous = context->FrameCount - 1;
    std::erase_if(store->layouts,
                  [previous](const auto& entry) { return entry.second->drawn_frame < previous; });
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

WrapLayout& wrap_layout_of(ImGuiID id) {
    Store& store = store_of(*ImGui::GetCurrentContext());
    const auto found = std::find_if(store.layouts.begin(), store.layouts.end(),
                                    [id](const auto& entry) { return entry.first == id; });
    if (found != store.layouts.end()) {
        return *found->second;
    }
    return *store.layouts.emplace_back(id, std::make_unique<WrapLayout>()).second;
}

}  // namespace hashgen

// The editor's "Prove": the proof and clear map of the stage over the editor.
// A lit drop tapped on the map plays on trial, and the trial comes back to
// the editor with the map over it again.

#include "engine/scene/Director.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorLook.h"
#include "screens/editor/ProveLayer.h"

#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"

DropGridShape EditorLayer::oneThreadGrid() {
    DropGridShape grid;
    grid.xStep *= 4;
    grid.atStep *= 4;
    return grid;
}

void EditorLayer::prove(std::optional<DropGridShape> grid) {
    engine::Node* scene = parent();
    if (!scene || isProving()) return;
    if (const std::vector<BallProblem> left = session_->problems(); !left.empty()) {
        changed("prove", false, editorlook::text("EDITOR_CANNOT_PROVE", {session_->describe(left.front())}));
        return;
    }
    changed("prove", true);
    const StageSource stage = session_->stage();
    if (!grid) {
        const engine::Platform* platform = engine::Director::instance().platform();
        grid = platform && !platform->hasWorkerThreads() ? oneThreadGrid() : DropGridShape{};
    }
    auto play = [this, stage](const Drop& drop, const DropGridShape& grid) {
        changed("play", true);
        std::shared_ptr<EditorSession> session = session_;
        Navigation::toTrial(stage, drop, [session, grid] {
            engine::ScenePtr back = Navigation::createEditorScene(session);
            EditorLayer::fromScene(back)->prove(grid);  // the map kept from this proof
            engine::Director::instance().replaceScene(back);
        }, keepClearing(session));
    };
    // The layer stands beside the editor in the scene, so that laying the
    // editor out again (a resized window) leaves it as it is.
    scene->addChild(ProveLayer::create(stage, *grid, Navigation::trialDropPlayers(stage), play), 100,
                    ProveLayer::kTag);
}

bool EditorLayer::isProving() const { return parent() && parent()->childByTag(ProveLayer::kTag); }

#pragma once
// The menu's FIND page: a player's stage by its 8-character id, typed on a pad
// of the id's own characters (6 × 6 keys of about 96 field units, big enough
// for a thumb on a phone), then played. The digit and letter keys of a
// keyboard type too (read as the service reads an id: I and L as 1, O as 0);
// the arrows and Enter reach every key of the pad.

#include <memory>
#include <string>
#include <vector>

#include "overlays/MenuPage.h"

class FindLayer : public MenuPage {
public:
    /// Tag of the page in the menu.
    static constexpr int kTag = 2003;

    /// A new page, built.
    static std::shared_ptr<FindLayer> create();

    /// Adds one character of an id (after reading it as the service does:
    /// lower case, I, L and O too); nothing once 8 are typed.
    void type(char c);
    /// Takes the last character back.
    void erase();
    /// Opens the typed stage: kept or fetched, then played; a stage the
    /// service does not have, or a service that does not answer, gets the alert.
    void play();
    /// What is typed so far.
    const std::string& typed() const { return typed_; }
    /// The pad's key of character `c` ('0'–'9', 'A'–'Z' of the id alphabet), or nullptr.
    engine::MenuItem* padKey(char c) const;
    /// The play button.
    engine::MenuItem* playButton() const { return play_.get(); }

protected:
    void build() override;
    void layout() override;

private:
    void showTyped();
    void onKeyReleased(engine::KeyCode key);

    std::string typed_;
    LocalizedLabelPtr display_;
    std::vector<engine::MenuItemPtr> keys_;  // the alphabet's order, then erase
    engine::MenuItemPtr play_;
};

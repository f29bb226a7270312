// A platform seam for tests: records every message box and control change, answers as told.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/platform_seam.h"

namespace morsello::testing {

struct ShownMessage {
    std::string title;
    std::string text;
    MessageButtons buttons;
};

struct PostedMessage {
    int message;
    intptr_t wParam;

    bool operator==(const PostedMessage&) const = default;
};

struct FakePlatform {
    std::vector<ShownMessage> messages;
    std::vector<Answer> answers;  // given to message boxes in order; Ok when used up
    std::map<int, std::string> controlText;
    std::map<int, bool> controlCheck;
    std::map<int, bool> controlEnabled;
    std::vector<int> textSelected;  // controls given the focus with all their text selected, in order
    std::set<int> wholeTextSelected;  // controls whose whole text is selected now
    std::map<int, std::string> statusText;  // by pane
    std::map<int, int32_t> sliderPosition;
    std::map<int, std::vector<std::string>> listItems;
    std::map<int, int> listSelection;
    std::vector<PostedMessage> postedMessages;
    std::map<Key, bool> keys;

    // A seam whose entries write into this fake; the fake must outlive it.
    PlatformSeam Seam() {
        PlatformSeam seam;
        seam.messageBox = [this](std::string_view title, std::string_view text, MessageButtons buttons) {
            messages.push_back({std::string(title), std::string(text), buttons});
            if (answers.empty()) return Answer::Ok;
            const Answer answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        seam.postMessage = [this](int message, intptr_t wParam, intptr_t) { postedMessages.push_back({message, wParam}); };
        seam.setControlText = [this](int id, std::string_view text) {
            controlText[id] = std::string(text);
            wholeTextSelected.erase(id);
        };
        seam.controlText = [this](int id) { return controlText[id]; };
        seam.setControlCheck = [this](int id, bool checked) { controlCheck[id] = checked; };
        seam.setControlEnabled = [this](int id, bool enabled) { controlEnabled[id] = enabled; };
        seam.setStatusText = [this](int pane, std::string_view text) { statusText[pane] = std::string(text); };
        seam.setSliderPosition = [this](int id, int32_t position) { sliderPosition[id] = position; };
        seam.setListItems = [this](int id, const std::vector<std::string>& items) { listItems[id] = items; };
        seam.setListSelection = [this](int id, int index) { listSelection[id] = index; };
        seam.selectAllText = [this](int id) {
            textSelected.push_back(id);
            wholeTextSelected.insert(id);
        };
        // The cursor of a text without a selection is at its end.
        seam.replaceSelectedText = [this](int id, std::string_view text) {
            if (wholeTextSelected.erase(id) != 0) controlText[id].clear();
            controlText[id] += text;
        };
        seam.isKeyDown = [this](Key key) { return keys[key]; };
        return seam;
    }
};

}  // namespace morsello::testing

// The choices of a first-run guide page: its form inputs named "A", check boxes and
// radio buttons, each standing for the item of its value attribute. A check box is
// ticked and unticked on its own; the radio buttons of a page are one either-or group,
// so ticking one unticks the others. The HTML view shows no forms, so the page is shown
// with each choice replaced by a link "choice:<number>" (the choice's place on the page)
// around the HTML view's picture of a check box or radio button ("control:checkbox",
// "control:radio-checked", ...), whose alternative text is the mark "■"/"□" or "●"/"○".
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

struct CGuideChoice {
    std::string item;     // the value attribute ("on" without one, as a browser has it)
    bool exclusive;       // a radio button
    bool checkedInPage;   // the page ticks it ("checked")
    std::size_t begin;    // the input tag's place in the page text
    std::size_t end;
};

class CGuidePage {
public:
    CGuidePage() = default;
    explicit CGuidePage(std::string html);

    const std::vector<CGuideChoice>& Choices() const { return m_Choices; }
    // The items the page ticks itself, as a browser shows it when it opens.
    std::set<std::string> InitiallyTicked() const;
    // A click on the choice of that number: a check box toggles its item, a radio button
    // ticks its item and unticks the other radio buttons' items. False for no such choice.
    bool Click(std::size_t choice, std::set<std::string>& ticked) const;
    // The page with every choice shown as its mark link.
    std::string Render(const std::set<std::string>& ticked) const;

private:
    std::string m_Html;
    std::vector<CGuideChoice> m_Choices;
};

// Every alert of the editor goes through show_alert: first the bell or the
// attention signal, then the platform's alert box with title_text followed by
// the message literal; the chosen button is kept in alert_choice.
#pragma once

#include <cstdint>
#include <string_view>

namespace vellux {

// none: the caller has made its own sound (the printer's beeper).
enum class Sound { bell, attention, none };

extern int32_t alert_choice;  // the button chosen in the latest alert, from 1

int show_alert(Sound sound, int icon, std::string_view message, int default_button,
               std::string_view buttons);

// Three tones of 3000 Hz, one timer tick each (the first until the next tick).
void attention_signal();

// A line that the text has no room for: "Buffer full ... Time to SAVE!".
void buffer_full_alert();

}  // namespace vellux

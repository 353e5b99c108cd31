#include "screen/alerts.hh"

#include <string>

#include "platform/console.hh"
#include "platform/sound.hh"
#include "platform/ui/alert.hh"
#include "text/program.hh"

namespace vellux {

int32_t alert_choice = 0;

int show_alert(Sound sound, int icon, std::string_view message, int default_button,
               std::string_view buttons) {
  if (sound == Sound::bell)
    platform::console_write("\a");  // the bell is the code 7 written to the text output
  else if (sound == Sound::attention)
    attention_signal();
  std::string text = title_text;
  text += message;
  alert_choice = platform::alert_box(icon, text, default_button, buttons);
  return alert_choice;
}

void attention_signal() {
  // The first tone lasts until the next tick, the other two a whole tick.
  for (int i = 0; i < 3; ++i) platform::tone(3000, 1);
}

void buffer_full_alert() { show_alert(Sound::bell, 1, "||Buffer full ... |Time to SAVE!", 1, "_OK!"); }

}  // namespace vellux

#include "edit/wrap.hh"

#include "text/buffer.hh"

namespace vellux {

WrapPlan plan_wrap(const std::string& typed, int32_t line_number) {
  WrapPlan plan;
  const size_t space = typed.rfind(' ');
  if (space == std::string::npos) {
    // Without a space the line stays whole; it may keep 79 characters, no more.
    if (typed.size() > static_cast<size_t>(wrap_length)) {
      plan.outcome = WrapPlan::Outcome::no_break;
      return plan;
    }
    plan.line = typed;
  } else {
    plan.line = typed.substr(0, space);
    plan.carried = typed.substr(space + 1);
  }

  // The carried text goes in front of the next line; a line that passes 79
  // characters is broken at its last space within them, the space dropped as
  // at the first break, and the rest goes on in front of the line after it.
  std::string text = plan.carried + text_lines.get(line_number + 1);
  int32_t at = line_number + 1;
  while (text.size() > static_cast<size_t>(wrap_length)) {
    const size_t cut = text.rfind(' ', wrap_length);
    if (cut == std::string::npos) {
      plan.outcome = WrapPlan::Outcome::no_break;
      return plan;
    }
    if (at >= max_lines) {
      plan.outcome = WrapPlan::Outcome::buffer_full;
      return plan;
    }
    plan.below.push_back(text.substr(0, cut));
    ++at;
    text = text.substr(cut + 1) + text_lines.get(at);
  }
  plan.below.push_back(std::move(text));
  return plan;
}

}  // namespace vellux

#include "platform/hosts/terminal/widgets.hh"

#include <algorithm>

#include "platform/codepage.hh"

namespace vellux::platform {

CellSpan snap_span(int a, int b, int size) {
  const int n = std::max(1, (b - a + 1 + size * 3 / 8) / size);
  // The first cell: where the middle, less half the cells, falls (halves
  // rounded up, as a character's cell is).
  const int twice = a + b - (n - 1) * size + 1;
  const int first = twice >= 0 ? twice / (2 * size) : -((-twice + 2 * size - 1) / (2 * size));
  return {first, first + n - 1};
}

namespace {

constexpr int box_least_height = 32;  // pixels: smaller frames (a field's, a button's) show no box
constexpr int box_least_columns = 4;
constexpr int decoration_height = 4;  // a fill this low marks the text above it (a caret)

// A text character still standing, and where it was drawn.
struct Text {
  int column = 0, row = 0;  // its cell as filed
  int y = 0, height = 16;
  uint32_t order = 0;
  TerminalCell cell;
};

// A recorded widget that stands, with what the box layout needs.
struct Node {
  const DrawnWidget* w = nullptr;
  int parent = -1;
  bool box = false, background = false, decoration = false;
  int fill = -1;  // a box's own background fill
  CellSpan columns{0, 0}, rows{0, 0};
  int top = 0, bottom = 0;  // a box's rows as laid out
  std::vector<int> nodes, texts;
};

struct Member {
  int a, e;          // pixel rows
  int node, text;    // one of them is -1
  int natural;       // its first row as the pixels have it
  int count;         // its rows
  int row = 0;       // as laid out
};

bool in(const Rect& inner, const Rect& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

class Layout {
 public:
  Layout(const Pixels& px, const std::vector<DrawnWidget>& widgets, CellGrid& cells,
         std::array<int16_t, cell_columns * cell_rows>& pixel_y)
      : px_(px), cells_(cells), base_(cells), pixel_y_(pixel_y) {
    for (const DrawnWidget& w : widgets) {
      if (w.role == WidgetRole::pixels) {
        nodes_.push_back({&w});
        continue;
      }
      if (!stands(w)) continue;
      Node n{&w};
      n.columns = snap_span(w.r.x1, w.r.x2, 8);
      n.rows = snap_span(w.r.y1, w.r.y2, 16);
      n.box = w.role == WidgetRole::frame && w.r.height() >= box_least_height &&
              n.columns.last - n.columns.first + 1 >= box_least_columns;
      n.decoration = w.role == WidgetRole::fill && w.r.height() <= decoration_height;
      if (n.decoration) n.rows = snap_span(w.r.y1 - 15, w.r.y1 - 1, 16);
      // Frames too small for a box are drawn as what they hold.
      if (w.role == WidgetRole::frame && !n.box) continue;
      nodes_.push_back(n);
    }
    const int count = static_cast<int>(nodes_.size());
    for (int i = 0; i < count; ++i) {
      Node& n = nodes_[static_cast<size_t>(i)];
      for (int j = i - 1; j >= 0 && n.parent < 0; --j)
        if (nodes_[static_cast<size_t>(j)].box && in(n.w->r, nodes_[static_cast<size_t>(j)].w->r)) n.parent = j;
    }
    // A box's background: the newest fill about as large as it.
    for (int i = 0; i < count; ++i) {
      Node& b = nodes_[static_cast<size_t>(i)];
      if (!b.box) continue;
      for (int j = count - 1; j >= 0 && b.fill < 0; --j) {
        Node& f = nodes_[static_cast<size_t>(j)];
        const Rect& fr = f.w->r;
        const Rect& br = b.w->r;
        if (f.w->role == WidgetRole::fill && !f.background && std::abs(fr.x1 - br.x1) <= 4 &&
            std::abs(fr.y1 - br.y1) <= 4 && std::abs(fr.x2 - br.x2) <= 4 && std::abs(fr.y2 - br.y2) <= 4) {
          b.fill = j;
          f.background = true;
        }
      }
    }
    for (int i = 0; i < count; ++i) {
      Node& n = nodes_[static_cast<size_t>(i)];
      if (n.parent >= 0 && !n.background && n.w->role != WidgetRole::pixels)
        nodes_[static_cast<size_t>(n.parent)].nodes.push_back(i);
    }
    collect_texts();
  }

  // Draws the widgets that no box holds, and the boxes, oldest first; the
  // newest top box's cells in `newest`.
  bool draw(int& left, int& top, int& right, int& bottom) {
    bool any = false;
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
      Node& n = nodes_[static_cast<size_t>(i)];
      if (n.parent >= 0 || n.background) continue;
      switch (n.w->role) {
        case WidgetRole::pixels: uncover(*n.w); break;
        case WidgetRole::fill:
          if (!n.decoration) loose_fill(n);
          break;
        case WidgetRole::separator: separator(n, -1, n.rows.first); break;
        case WidgetRole::icon: icon(n, n.rows.first); break;
        case WidgetRole::frame:
          lay_out(i, n.rows.first);
          paint(i);
          any = true;
          left = n.columns.first;
          right = n.columns.last;
          top = n.top;
          bottom = n.bottom;
          break;
        case WidgetRole::button:
        case WidgetRole::default_button: break;
      }
    }
    return any;
  }

 private:
  uint8_t at(int x, int y) const {
    return px_[std::clamp(y, 0, screen_height - 1)][std::clamp(x, 0, screen_width - 1)];
  }
  // Whether the pixels still show the widget: a frame's edges in its
  // colours, a fill's colour at its corners or middle.
  bool stands(const DrawnWidget& w) const {
    const Rect& r = w.r;
    const int mx = (r.x1 + r.x2) / 2, my = (r.y1 + r.y2) / 2;
    const int qx = r.x1 + r.width() / 4, qy = r.y1 + r.height() / 4;
    switch (w.role) {
      case WidgetRole::frame: {
        const int hits = (at(mx, r.y1) == w.fg) + (at(qx, r.y1) == w.fg) + (at(r.x1, my) == w.fg) +
                         (at(r.x1, qy) == w.fg) + (at(mx, r.y2) == w.bg) + (at(qx, r.y2) == w.bg) +
                         (at(r.x2, my) == w.bg) + (at(r.x2, qy) == w.bg);
        return hits >= 5;
      }
      case WidgetRole::fill: {
        // Its corners a little inside (a frame may be drawn on its edges)
        // and a grid inside (text drawn on it keeps the colour around).
        const int ix = std::min(3, r.width() / 4), iy = std::min(3, r.height() / 4);
        int hits = (at(r.x1 + ix, r.y1 + iy) == w.fg) + (at(r.x2 - ix, r.y1 + iy) == w.fg) +
                   (at(r.x1 + ix, r.y2 - iy) == w.fg) + (at(r.x2 - ix, r.y2 - iy) == w.fg);
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) hits += at(r.x1 + (r.width() - 1) * i / 4, r.y1 + (r.height() - 1) * j / 4) == w.fg;
        return hits >= 4;
      }
      default: return true;
    }
  }

  // The characters drawn as text that stand inside a box, each given to
  // the innermost box drawn before it.
  void collect_texts() {
    std::vector<int> boxes;
    std::vector<Rect> icons;  // their own text is part of their picture
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
      if (nodes_[static_cast<size_t>(i)].box) boxes.push_back(i);
      if (nodes_[static_cast<size_t>(i)].w->role == WidgetRole::icon) icons.push_back(nodes_[static_cast<size_t>(i)].w->r);
    }
    if (boxes.empty()) return;
    for (int row = 0; row < cell_rows; ++row)
      for (int column = 0; column < cell_columns; ++column) {
        const DrawnCell& drawn = drawn_at(column, row);
        for (int k = 0; k < drawn.count; ++k) {
          const DrawnChar& d = drawn.chars[k];
          const Rect r{d.x, d.y, d.x + 7, d.y + d.height - 1};
          int owner = -1;
          for (int b : boxes)
            if (nodes_[static_cast<size_t>(b)].w->order < d.order && in(r, nodes_[static_cast<size_t>(b)].w->r))
              owner = b;
          if (owner < 0 || std::any_of(icons.begin(), icons.end(), [&](const Rect& i) { return in(r, i); })) continue;
          uint8_t fg, bg;
          bool underline;
          if (!drawn_still_stands(px_, d, fg, bg, underline)) continue;
          // A hot letter's line just below the character (a button's).
          if (!underline && fg != bg && d.y + d.height < screen_height) {
            bool line = true;
            for (int x = 0; x < 8 && line; ++x) line = at(d.x + x, d.y + d.height) == fg;
            underline = line;
          }
          Text t;
          t.column = column;
          t.row = row;
          t.y = d.y;
          t.height = d.height;
          t.order = d.order;
          t.cell = {cp437_glyph(d.code), fg, bg, d.bold, underline};
          texts_.push_back(t);
          nodes_[static_cast<size_t>(owner)].texts.push_back(static_cast<int>(texts_.size()) - 1);
          break;
        }
      }
  }

  TerminalCell* cell(int column, int row) {
    if (column < 0 || row < 0 || column >= cell_columns || row >= cell_rows) return nullptr;
    return &cells_[static_cast<size_t>(row * cell_columns + column)];
  }
  void put(int column, int row, char32_t ch, uint8_t fg, uint8_t bg, bool bold = false, bool underline = false) {
    if (TerminalCell* c = cell(column, row)) *c = {ch, fg, bg, bold, underline};
  }

  // Lays out a box from `top`: its edge, then each line of what it holds
  // on a row of its own, below the one before, on the row the pixels give
  // it where that is free.
  void lay_out(int index, int top) {
    Node& b = nodes_[static_cast<size_t>(index)];
    b.top = top;
    std::vector<Member> members;
    // Rows counted from the box's top edge, so that a box drawn a few
    // pixels higher or lower comes out the same.
    auto row_of = [&](int y) { return top + ((y - b.w->r.y1 + 8) >> 4); };
    for (int n : b.nodes) {
      const Node& c = nodes_[static_cast<size_t>(n)];
      members.push_back({c.w->r.y1, c.w->r.y2, n, -1, row_of(c.decoration ? c.w->r.y1 - 15 : c.w->r.y1),
                         c.rows.last - c.rows.first + 1});
    }
    for (int t : b.texts) {
      const Text& x = texts_[static_cast<size_t>(t)];
      members.push_back({x.y, x.y + x.height - 1, -1, t, row_of(x.y), 1});
    }
    std::sort(members.begin(), members.end(), [](const Member& l, const Member& r) { return l.a < r.a; });
    int last = top;  // the last row taken
    for (size_t i = 0; i < members.size();) {
      // A band: what overlaps in pixel rows shares its rows.
      size_t end = i + 1;
      int e = members[i].e;
      int natural = members[i].natural;
      while (end < members.size() && members[end].a <= e) {
        e = std::max(e, members[end].e);
        natural = std::min(natural, members[end].natural);
        ++end;
      }
      const int start = std::max(natural, last + 1);
      int band_last = start;
      for (size_t k = i; k < end; ++k) {
        Member& m = members[k];
        m.row = start + std::max(0, m.natural - natural);
        int m_last = m.row + m.count - 1;
        if (m.node >= 0 && nodes_[static_cast<size_t>(m.node)].box) {
          lay_out(m.node, m.row);
          m_last = nodes_[static_cast<size_t>(m.node)].bottom;
        }
        band_last = std::max(band_last, m_last);
      }
      // Rows of the band that stand for its pixel rows, for the mouse.
      for (int r = start; r <= band_last; ++r) rows_y_.push_back({index, r, std::min(members[i].a + (r - start) * 16 + 8, e)});
      for (size_t k = i; k < end; ++k) placed_.push_back({index, members[k]});
      last = band_last;
      i = end;
    }
    b.bottom = std::max(top + b.rows.last - b.rows.first, last + 1);
  }

  void paint(int index) {
    const Node& b = nodes_[static_cast<size_t>(index)];
    const Rect& r = b.w->r;
    const uint8_t bg = b.fill >= 0 ? nodes_[static_cast<size_t>(b.fill)].w->fg : at((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    const uint8_t edge = b.w->bg != bg ? b.w->bg : b.w->fg;
    const int left = b.columns.first, right = b.columns.last;
    // The cells its pixels (its frame's and its background's) touch beyond
    // its cells show what is under it.
    Rect touched = r;
    if (b.fill >= 0) {
      const Rect& f = nodes_[static_cast<size_t>(b.fill)].w->r;
      touched = {std::min(r.x1, f.x1), std::min(r.y1, f.y1), std::max(r.x2, f.x2), std::max(r.y2, f.y2)};
    }
    for (int row = std::max(touched.y1 >> 4, 0); row <= std::min(touched.y2 >> 4, cell_rows - 1); ++row)
      for (int column = std::max(touched.x1 >> 3, 0); column <= std::min(touched.x2 >> 3, cell_columns - 1); ++column) {
        if (row >= b.top && row <= b.bottom && column >= left && column <= right) continue;
        TerminalCell& c = *cell(column, row);
        if (!drawn_text_at(column, row)) c = {U' ', c.bg, c.bg};
      }
    for (int row = b.top; row <= b.bottom; ++row)
      for (int column = left; column <= right; ++column) {
        const bool top = row == b.top, bottom = row == b.bottom, side = column == left || column == right;
        char32_t ch = U' ';
        if (top || bottom) ch = column == left ? (top ? U'┌' : U'└') : column == right ? (top ? U'┐' : U'┘') : U'─';
        else if (side) ch = U'│';
        put(column, row, ch, ch == U' ' ? bg : edge, bg);
        if (column >= 0 && row >= 0 && column < cell_columns && row < cell_rows)
          pixel_y_[static_cast<size_t>(row * cell_columns + column)] =
              static_cast<int16_t>(top ? r.y1 : bottom ? r.y2 : std::clamp(r.y1 + (row - b.top) * 16 + 8, r.y1, r.y2));
      }
    for (const auto& [box, y_row, y] : rows_y_)
      if (box == index)
        for (int column = left + 1; column < right; ++column)
          if (column >= 0 && column < cell_columns && y_row >= 0 && y_row < cell_rows)
            pixel_y_[static_cast<size_t>(y_row * cell_columns + column)] = static_cast<int16_t>(y);
    // Fills first, then separators, texts, buttons, icons, marks, inner boxes.
    for (int pass = 0; pass < 6; ++pass)
      for (const auto& [box, m] : placed_) {
        if (box != index) continue;
        if (m.text >= 0) {
          if (pass == 2) {
            const Text& t = texts_[static_cast<size_t>(m.text)];
            if (TerminalCell* c = cell(t.column, m.row)) *c = t.cell;
          }
          continue;
        }
        const Node& n = nodes_[static_cast<size_t>(m.node)];
        const WidgetRole role = n.w->role;
        if (pass == 0 && role == WidgetRole::fill && !n.decoration) {
          const int from = std::max(n.columns.first, left + 1), to = std::min(n.columns.last, right - 1);
          for (int row = m.row; row < m.row + m.count; ++row)
            for (int column = from; column <= to; ++column) put(column, row, U' ', n.w->fg, n.w->fg);
        } else if (pass == 1 && role == WidgetRole::separator) {
          separator(n, index, m.row);
        } else if (pass == 3 && (role == WidgetRole::button || role == WidgetRole::default_button)) {
          button(b, n, m.row);
        } else if (pass == 4 && role == WidgetRole::icon) {
          icon(n, m.row);
        } else if (pass == 4 && n.decoration) {
          for (int column = n.columns.first; column <= n.columns.last; ++column)
            if (TerminalCell* c = cell(column, m.row)) c->underline = true;
        } else if (pass == 5 && n.box) {
          paint(m.node);
        }
      }
  }

  // A separator across its box joins the box's sides (├───┤).
  void separator(const Node& n, int box, int row) {
    int from = n.columns.first, to = n.columns.last;
    uint8_t fg = n.w->fg, bg = 0;
    bool joined = false;
    if (box >= 0) {
      const Node& b = nodes_[static_cast<size_t>(box)];
      if (from <= b.columns.first + 1 && to >= b.columns.last - 1) {
        from = b.columns.first;
        to = b.columns.last;
        joined = true;
      }
      if (const TerminalCell* c = cell(from, b.top)) fg = c->fg;
    }
    for (int column = from; column <= to; ++column) {
      TerminalCell* c = cell(column, row);
      if (!c) continue;
      bg = c->bg;
      const char32_t ch = joined && column == from ? U'├' : joined && column == to ? U'┤' : U'─';
      *c = {ch, fg, bg};
    }
  }

  // "[ label ]" around the label drawn in the button; the default button
  // "[>label<]", its label in reverse video.
  void button(const Node& box, const Node& n, int row) {
    const bool is_default = n.w->role == WidgetRole::default_button;
    int first = cell_columns, last = -1;
    for (int t : box.texts) {
      const Text& x = texts_[static_cast<size_t>(t)];
      if (x.cell.ch == U' ' || !in({x.column * 8, x.y, x.column * 8 + 7, x.y + x.height - 1}, n.w->r.inset(-4))) continue;
      first = std::min(first, x.column);
      last = std::max(last, x.column);
    }
    if (last < 0) return;
    const TerminalCell* label = cell(first, row);
    const uint8_t fg = label->fg, bg = label->bg;
    put(first - 2, row, U'[', fg, bg, is_default);
    put(first - 1, row, is_default ? U'>' : U' ', fg, bg, is_default);
    put(last + 1, row, is_default ? U'<' : U' ', fg, bg, is_default);
    put(last + 2, row, U']', fg, bg, is_default);
    if (is_default)
      for (int column = first; column <= last; ++column)
        if (TerminalCell* c = cell(column, row)) *c = {c->ch, c->bg, c->fg, true, c->underline};
  }

  // The alert's icons: a warning, a question, a stop, in the icon's colour.
  void icon(const Node& n, int row) {
    const char32_t* pictures[] = {U"<!>", U"/!\\", U"(?)"};
    const char32_t* p = pictures[n.w->detail == 1 ? 1 : n.w->detail == 2 ? 2 : 0];
    for (int i = 0; p[i]; ++i) put(n.columns.first + i, row, p[i], n.w->fg, n.w->bg, true);
  }

  // A fill that no box holds (the menu bar, a bar in it): its cells blank
  // in its colour, but for the characters drawn there.
  void loose_fill(const Node& n) {
    for (int row = n.rows.first; row <= n.rows.last; ++row)
      for (int column = n.columns.first; column <= n.columns.last; ++column) {
        TerminalCell* c = cell(column, row);
        if (!c) continue;
        if (drawn_text_at(column, row)) c->bg = n.w->fg;
        else *c = {U' ', n.w->fg, n.w->fg};
      }
  }

  // Cells that pixels since drawn cover show the pixels again.
  void uncover(const DrawnWidget& w) {
    const int c1 = (w.r.x1 + 3) >> 3, c2 = (w.r.x2 - 4) >> 3, r1 = (w.r.y1 + 7) >> 4, r2 = (w.r.y2 - 8) >> 4;
    for (int row = std::max(r1, 0); row <= std::min(r2, cell_rows - 1); ++row)
      for (int column = std::max(c1, 0); column <= std::min(c2, cell_columns - 1); ++column)
        *cell(column, row) = base_[static_cast<size_t>(row * cell_columns + column)];
  }

  bool drawn_text_at(int column, int row) const {
    const DrawnCell& drawn = drawn_at(column, row);
    for (int k = 0; k < drawn.count; ++k) {
      uint8_t fg, bg;
      bool underline;
      if (drawn_still_stands(px_, drawn.chars[k], fg, bg, underline)) return true;
    }
    return false;
  }

  const Pixels& px_;
  CellGrid& cells_;
  const CellGrid base_;
  std::array<int16_t, cell_columns * cell_rows>& pixel_y_;
  std::vector<Node> nodes_;
  std::vector<Text> texts_;
  struct RowY {
    int box, row, y;
  };
  std::vector<RowY> rows_y_;
  struct Placed {
    int box;
    Member m;
  };
  std::vector<Placed> placed_;
};

}  // namespace

void WidgetCells::apply(const Pixels& px, const std::vector<DrawnWidget>& widgets, CellGrid& cells) {
  clear();
  if (widgets.empty()) return;
  Layout layout(px, widgets, cells, pixel_y_);
  boxed_ = layout.draw(box_left_, box_top_, box_right_, box_bottom_);
}

void WidgetCells::given(const Pixels& px, const std::vector<DrawnWidget>& widgets, CellMarks& marks) {
  marks.fill(false);
  if (widgets.empty()) return;
  // Drawn over two grids of cells that no picture holds: where the two come
  // out the same, nothing of what was there went into the cell.
  CellGrid a, b;
  a.fill({U'\uFFFE', 16, 16, false, false});
  b.fill({U'\uFFFF', 17, 17, true, true});
  for (CellGrid* cells : {&a, &b}) {
    WidgetCells scratch;
    scratch.apply(px, widgets, *cells);
  }
  for (size_t i = 0; i < marks.size(); ++i) marks[i] = a[i] == b[i];
}

bool WidgetCells::pixel_row(int column, int row, int& y) const {
  if (column < 0 || row < 0 || column >= cell_columns || row >= cell_rows) return false;
  const int v = pixel_y_[static_cast<size_t>(row * cell_columns + column)];
  if (v < 0) return false;
  y = v;
  return true;
}

bool WidgetCells::newest_box(int& left, int& top, int& right, int& bottom) const {
  if (!boxed_) return false;
  left = box_left_;
  top = box_top_;
  right = box_right_;
  bottom = box_bottom_;
  return true;
}

}  // namespace vellux::platform

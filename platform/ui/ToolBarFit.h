#pragma once

class QToolBar;

namespace qw {

// Keeps a tool bar of long text captions within its width: whenever the bar is resized, its
// captions are broken into lines between words, every line within one width, the widest
// with which the buttons fit (at the narrowest, a word per line). The actions keep their
// texts; only their buttons show the broken ones.
void fitToolBarCaptions(QToolBar* bar);

} // namespace qw

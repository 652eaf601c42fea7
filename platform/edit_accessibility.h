#pragma once

// An edit box as assistive tools see it: what Qt tells of a line edit, with
// two things put right. The box names the label that describes it (labelled
// by), as the label names the box. And its characters are where the box draws
// them, in the middle of its height; Qt 6.4 puts them at its top edge, so a
// screen reader reviewing the window line by line found the box's text on a
// line above its label's.

class QLineEdit;

// The box is described so from now on.
void DescribeEditBox(QLineEdit& edit);

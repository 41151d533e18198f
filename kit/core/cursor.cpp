// cursor.cpp - the hardware cursor: position, shape, visibility and the
// stack of saved cursor states.  The cursor is shown with the next frame.
#include "kit_state.h"

using namespace kit;

extern "C" {

int CurSet(int row, int col) {
  if (need_running() < 0) return -1;
  KitState &st = state();
  if (row < 0 || row >= st.rows || col < 0 || col >= st.cols) return fail(ERR_POS);
  st.cursor.row = row;
  st.cursor.col = col;
  return 0;
}

int CurGet(int *row, int *col) {
  if (need_running() < 0) return -1;
  if (row) *row = state().cursor.row;
  if (col) *col = state().cursor.col;
  return 0;
}

int CurShape(int shape) {
  if (need_running() < 0) return -1;
  if (shape < CUR_LINE || shape > CUR_BLOCK) return fail(ERR_ARG);
  state().cursor.shape = shape;
  state().cursor.visible = true;
  return 0;
}

int CurHide(void) {
  if (need_running() < 0) return -1;
  state().cursor.visible = false;
  return 0;
}

int CurShow(void) {
  if (need_running() < 0) return -1;
  state().cursor.visible = true;
  return 0;
}

int CurPush(void) {
  if (need_running() < 0) return -1;
  state().cursor_stack.push_back(state().cursor);
  return 0;
}

int CurPop(void) {
  if (need_running() < 0) return -1;
  KitState &st = state();
  if (st.cursor_stack.empty()) return fail(ERR_ARG);
  st.cursor = st.cursor_stack.back();
  st.cursor_stack.pop_back();
  // The screen may have fewer lines now than when the state was saved.
  if (st.cursor.row >= st.rows) st.cursor.row = st.rows - 1;
  return 0;
}

}  // extern "C"

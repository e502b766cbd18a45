// video.cpp: the page, the cursor and the presenter hook.
#include "platform/video.h"

// Holds the page, cursor and focus as globals that other modules read and write directly, and
// passes each present request to the one installed function, doing nothing while there is none.
uint16_t g_video_page[VIDEO_ROWS * VIDEO_COLS];
VideoCursor g_video_cursor = {0, 0, false, 6, 7};

void video_cursor_reset() { g_video_cursor = {0, 0, false, 6, 7}; }

VideoFocus g_video_focus = {0, 0, VIDEO_COLS - 1, VIDEO_ROWS - 1};

static VideoPresenter g_presenter = nullptr;

void video_set_focus(int left, int top, int right, int bottom) { g_video_focus = {left, top, right, bottom}; }

void video_set_presenter(VideoPresenter presenter) { g_presenter = presenter; }
VideoPresenter video_presenter() { return g_presenter; }

void video_present() {
    if (g_presenter) g_presenter();
}

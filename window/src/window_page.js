mergeInto(LibraryManager.library, {
  zorvwin_canvas_on_page__proxy: 'sync',
  zorvwin_canvas_on_page__sig: 'i',
  zorvwin_canvas_on_page: function() {
    return typeof document != 'undefined' && document.getElementById('canvas') ? 1 : 0;
  },
  zorvwin_canvas_keep_menu_off__proxy: 'sync',
  zorvwin_canvas_keep_menu_off__sig: 'v',
  zorvwin_canvas_keep_menu_off: function() {
    document.getElementById('canvas').addEventListener('contextmenu', function(e) {
      e.preventDefault();
    });
  },
  zorvwin_canvas_set_title__proxy: 'sync',
  zorvwin_canvas_set_title__sig: 'vi',
  zorvwin_canvas_set_title: function(title) {
    document.title = UTF8ToString(title);
  },
  zorvwin_canvas_show_cursor__proxy: 'sync',
  zorvwin_canvas_show_cursor__sig: 'vi',
  zorvwin_canvas_show_cursor: function(visible) {
    document.getElementById('canvas').style.cursor = visible ? 'auto' : 'none';
  },
});

window.onerror = function (message, source, line, column) {
  var box = document.getElementById('errors');
  var text = 'script error: ' + message + ' (line ' + line + ':' + column + ')';
  if (box) { box.hidden = false; box.textContent += text + '\n'; }
  var root = document.documentElement;
  root.setAttribute('data-errors', String(Number(root.getAttribute('data-errors') || 0) + 1));
  if (window.console) console.error(text);
};

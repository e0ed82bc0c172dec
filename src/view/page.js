(function () {
  'use strict';
  // The data that command v writes (src/view/page_records.cc), one object:
  //   database, written: texts; limit: the records a table holds at most;
  //   rules, itemsets: null when the database has no such table, else
  //     name, measured (by command m), stored (records in the table),
  //     figures: [{ key (the column), label }], by position;
  //     plot: { x, y, colour }, rank: positions in figures, -1 for none;
  //     points: x, y, colour of every record with both axes, flat;
  //     records: the top ones, best first, each { id, head (null for an
  //       itemset), items, figures (by position), examples (null when not
  //       measured), more (examples beyond those given) };
  //     shown (records read), transactions (measured, or null).
  // An item is { protocol, field, value }. A text is a string, or an array
  // of strings and the numbers of bytes that are no printable UTF-8; null is
  // SQL NULL.
  var data = JSON.parse(document.getElementById('page-data').textContent);
  var MAX_ROWS = 2000;
  var PLOT = { width: 820, height: 460, left: 74, right: 130, top: 18, bottom: 56, bin: 2, marker: 5 };
  var states = {};

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function hex(byte) { return (byte < 16 ? '\\x0' : '\\x') + byte.toString(16).toUpperCase(); }

  // A stored text: a string, or an array of strings and the numbers of
  // bytes that are not printable UTF-8; null is SQL NULL.
  function flatText(value) {
    if (value === null) return '';
    if (typeof value === 'string') return value;
    return value.map(function (part) { return typeof part === 'number' ? hex(part) : part; }).join('');
  }

  function appendText(parent, value, nullText) {
    if (value === null) { parent.appendChild(element('span', 'missing', nullText)); return; }
    if (typeof value === 'string') { parent.appendChild(document.createTextNode(value)); return; }
    value.forEach(function (part) {
      if (typeof part === 'number') parent.appendChild(element('span', 'byte', hex(part)));
      else parent.appendChild(document.createTextNode(part));
    });
  }

  // An item { protocol, field, value } as "Protocol.Field = value".
  function appendItem(parent, item) {
    appendText(parent, item.protocol, '?');
    parent.appendChild(document.createTextNode('.'));
    appendText(parent, item.field, '?');
    parent.appendChild(document.createTextNode(' = '));
    appendText(parent, item.value, 'NULL');
  }

  function itemText(item) {
    return (item.protocol === null ? '?' : flatText(item.protocol)) + '.' +
        (item.field === null ? '?' : flatText(item.field)) + ' = ' +
        (item.value === null ? 'NULL' : flatText(item.value));
  }

  function formatNumber(value) {
    if (value === null || value === undefined || isNaN(value)) return '\u2013';
    if (Number.isInteger(value)) return String(value);
    return String(Number(value.toPrecision(6)));
  }

  function niceMax(value) {
    if (!(value > 0)) return 1;
    var power = Math.pow(10, Math.floor(Math.log10(value)));
    var steps = [1, 2, 2.5, 5, 10];
    for (var i = 0; i < steps.length; ++i) if (steps[i] * power >= value) return steps[i] * power;
    return 10 * power;
  }

  function hslToRgb(hue, saturation, lightness) {
    var chroma = (1 - Math.abs(2 * lightness - 1)) * saturation;
    var h = hue / 60, x = chroma * (1 - Math.abs(h % 2 - 1)), rgb;
    if (h < 1) rgb = [chroma, x, 0]; else if (h < 2) rgb = [x, chroma, 0];
    else if (h < 3) rgb = [0, chroma, x]; else if (h < 4) rgb = [0, x, chroma];
    else if (h < 5) rgb = [x, 0, chroma]; else rgb = [chroma, 0, x];
    var m = lightness - chroma / 2;
    return rgb.map(function (v) { return Math.round((v + m) * 255); });
  }

  // Low values blue, high values red.
  function colourAt(t) { return hslToRgb(240 * (1 - Math.min(1, Math.max(0, t))), 0.85, 0.45); }

  // A scale from values to 0..1: logarithmic over a wide positive range.
  function makeScale(low, high) {
    if (!(high > low)) return { at: function () { return 0.5; }, value: function () { return low; } };
    if (low > 0 && high / low > 10) {
      var a = Math.log(low), b = Math.log(high);
      return { at: function (v) { return (Math.log(v) - a) / (b - a); },
               value: function (t) { return Math.exp(a + t * (b - a)); } };
    }
    return { at: function (v) { return (v - low) / (high - low); },
             value: function (t) { return low + t * (high - low); } };
  }

  // The range filters, on the figures that valueOf(i) gives: undefined for
  // a figure that is not at hand (the plot holds only its axes and colour)
  // passes, null or NaN for one that is missing does not.
  function passesRanges(state, valueOf) {
    for (var i = 0; i < state.ranges.length; ++i) {
      var range = state.ranges[i];
      if (range.min === null && range.max === null) continue;
      var v = valueOf(i);
      if (v === undefined) continue;
      if (v === null || isNaN(v)) return false;
      if (range.min !== null && v < range.min) return false;
      if (range.max !== null && v > range.max) return false;
    }
    return true;
  }

  function setUp(kind) {
    var plot = kind.plot;
    var state = {
      kind: kind, sortKey: kind.rank >= 0 ? kind.rank : 'id', descending: kind.rank >= 0,
      text: '', chosen: null, visible: [], points: 0,
      ranges: kind.figures.map(function () { return { min: null, max: null }; })
    };
    kind.records.forEach(function (record) {
      var items = (record.head ? [record.head] : []).concat(record.items);
      record.search = items.map(itemText).join('\n').toLowerCase();
    });
    var xMax = 0, yMax = 0, cLow = Infinity, cHigh = -Infinity;
    for (var i = 0; i + 2 < kind.points.length; i += 3) {
      var x = kind.points[i], y = kind.points[i + 1], c = kind.points[i + 2];
      if (x > xMax) xMax = x;
      if (y > yMax) yMax = y;
      if (c !== null) { if (c < cLow) cLow = c; if (c > cHigh) cHigh = c; }
    }
    state.xMax = niceMax(xMax);
    state.yMax = kind.figures[plot.y].key === 'Items' ? Math.max(2, Math.ceil(yMax) + 1) : niceMax(yMax);
    state.colourScale = plot.colour >= 0 && cLow <= cHigh ? makeScale(cLow, cHigh) : null;
    state.cLow = cLow; state.cHigh = cHigh;
    states[kind.name] = state;
    buildSection(state);
    return state;
  }

  function buildSection(state) {
    var kind = state.kind;
    var section = element('section');
    section.id = kind.name;
    var title = kind.name === 'rules' ? 'Rules' : 'Itemsets';
    section.appendChild(element('h2', '', title));
    if (kind.shown === 0) {
      section.appendChild(element('p', 'note', 'No ' + kind.name + ' are stored.'));
      document.getElementById('kinds').appendChild(section);
      return;
    }
    var x = kind.figures[kind.plot.x].label, y = kind.figures[kind.plot.y].label;
    var what = kind.plot.colour >= 0 ? 'coloured by ' + kind.figures[kind.plot.colour].label.toLowerCase()
                                 : 'coloured by how many ' + kind.name + ' share a spot';
    section.appendChild(element('p', 'note', 'Every ' + kind.name.replace(/s$/, '') + ' as a point: ' +
        x.toLowerCase() + ' against ' + y.toLowerCase() + ', ' + what + '.' +
        (kind.measured ? '' : ' Not measured yet: these are the figures that command s stored (run command m for lift and the rest).')));
    var canvas = element('canvas', 'plot');
    canvas.width = PLOT.width; canvas.height = PLOT.height;
    section.appendChild(canvas);
    state.canvas = canvas;
    var count = element('p', 'note points');
    section.appendChild(count);
    state.countNode = count;
    section.appendChild(buildFilters(state));
    var layout = element('div', 'layout');
    var box = element('div', 'tablebox');
    var table = element('table');
    var head = element('thead'), row = element('tr');
    var columns = [{ key: 'id', label: 'ID' }, { key: 'items', label: kind.name === 'rules' ? 'Rule (body \u21D2 head)' : 'Items' }];
    kind.figures.forEach(function (figure, index) { columns.push({ key: index, label: figure.label }); });
    state.headers = columns.map(function (column) {
      var th = element('th', column.key === 'items' ? 'items' : '', column.label);
      th.setAttribute('data-key', String(column.key));
      th.addEventListener('click', function () { sortBy(kind.name, column.key); });
      row.appendChild(th);
      return { key: column.key, node: th };
    });
    head.appendChild(row);
    table.appendChild(head);
    state.body = element('tbody');
    table.appendChild(state.body);
    box.appendChild(table);
    layout.appendChild(box);
    state.details = element('div', 'details', 'Click a row to see its items and example transactions.');
    layout.appendChild(state.details);
    section.appendChild(layout);
    state.tableNote = element('p', 'note');
    section.appendChild(state.tableNote);
    document.getElementById('kinds').appendChild(section);
  }

  function buildFilters(state) {
    var kind = state.kind;
    var filters = element('div', 'filters');
    var label = element('label', '', 'Items containing ');
    var search = element('input');
    search.type = 'search';
    search.placeholder = 'a field or a value';
    search.addEventListener('input', function () { filter(kind.name, search.value); });
    label.appendChild(search);
    filters.appendChild(label);
    kind.figures.forEach(function (figure, index) {
      var group = element('label', '', figure.label + ' ');
      ['min', 'max'].forEach(function (end) {
        var input = element('input');
        input.type = 'number'; input.step = 'any'; input.placeholder = end;
        input.addEventListener('input', function () {
          var range = state.ranges[index];
          range[end] = input.value === '' ? null : Number(input.value);
          update(state);
        });
        group.appendChild(input);
      });
      filters.appendChild(group);
    });
    return filters;
  }

  function drawPlot(state) {
    var kind = state.kind, canvas = state.canvas, context = canvas.getContext('2d');
    var width = PLOT.width - PLOT.left - PLOT.right, height = PLOT.height - PLOT.top - PLOT.bottom;
    var binsX = Math.ceil(width / PLOT.bin), binsY = Math.ceil(height / PLOT.bin);
    var counts = new Uint32Array(binsX * binsY), tops = new Float64Array(binsX * binsY).fill(-Infinity);
    var plot = kind.plot, points = kind.points, drawn = 0;
    var needRanges = state.ranges.some(function (r) { return r.min !== null || r.max !== null; });
    var triple = [0, 0, 0];
    var valueOf = function (index) {
      if (index === plot.x) return triple[0];
      if (index === plot.y) return triple[1];
      if (index === plot.colour) return triple[2];
      return undefined;
    };
    for (var i = 0; i + 2 < points.length; i += 3) {
      triple[0] = points[i]; triple[1] = points[i + 1]; triple[2] = points[i + 2];
      if (needRanges && !passesRanges(state, valueOf)) continue;
      var bx = Math.min(binsX - 1, Math.max(0, Math.floor(triple[0] / state.xMax * binsX)));
      var by = Math.min(binsY - 1, Math.max(0, Math.floor(triple[1] / state.yMax * binsY)));
      var bin = by * binsX + bx;
      counts[bin]++;
      if (triple[2] !== null && triple[2] > tops[bin]) tops[bin] = triple[2];
      ++drawn;
    }
    var maxCount = 1, filled = [];
    for (var b = 0; b < counts.length; ++b) {
      if (counts[b] === 0) continue;
      if (counts[b] > maxCount) maxCount = counts[b];
      filled.push(b);
    }
    var density = makeScale(1, Math.max(2, maxCount));
    var valueOfBin = state.colourScale ? function (bin) { return tops[bin]; } : function (bin) { return counts[bin]; };
    // The highest values are drawn last, on top of their neighbours.
    filled.sort(function (a, b) { return valueOfBin(a) - valueOfBin(b); });
    context.fillStyle = '#fff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    var inset = PLOT.marker;
    filled.forEach(function (bin) {
      var rgb;
      if (!state.colourScale) rgb = colourAt(density.at(counts[bin]));
      else rgb = tops[bin] === -Infinity ? [128, 128, 128] : colourAt(state.colourScale.at(tops[bin]));
      var x = PLOT.left + inset + (bin % binsX + 0.5) / binsX * (width - 2 * inset);
      var y = PLOT.top + height - inset - (Math.floor(bin / binsX) + 0.5) / binsY * (height - 2 * inset);
      context.fillStyle = 'rgb(' + rgb.join(',') + ')';
      context.fillRect(x - inset / 2, y - inset / 2, inset, inset);
    });
    drawAxes(state, context, width, height);
    if (state.colourScale) drawLegend(context, width, height, state.colourScale, state.cLow, state.cHigh, kind.figures[plot.colour].label);
    else drawLegend(context, width, height, density, 1, Math.max(2, maxCount), kind.name + ' per spot');
    state.points = drawn;
    state.countNode.setAttribute('data-points', String(drawn));
    state.countNode.textContent = drawn + ' of ' + kind.shown + ' ' + kind.name + ' drawn' +
        (kind.shown > kind.points.length / 3 ? ' (' + (kind.shown - kind.points.length / 3) + ' without both figures)' : '') +
        (kind.measured ? '' : '; ' + kind.stored + ' stored');
  }

  function drawAxes(state, context, width, height) {
    var kind = state.kind;
    context.strokeStyle = '#4a5262'; context.fillStyle = '#1d2430'; context.lineWidth = 1;
    context.font = '12px system-ui, sans-serif';
    context.strokeRect(PLOT.left - 0.5, PLOT.top - 0.5, width + 1, height + 1);
    context.textAlign = 'center'; context.textBaseline = 'top';
    for (var i = 0; i <= 5; ++i) {
      var x = PLOT.left + PLOT.marker + (width - 2 * PLOT.marker) * i / 5;
      context.beginPath(); context.moveTo(x, PLOT.top + height); context.lineTo(x, PLOT.top + height + 5); context.stroke();
      context.fillText(formatNumber(state.xMax * i / 5), x, PLOT.top + height + 7);
    }
    context.textAlign = 'right'; context.textBaseline = 'middle';
    for (var j = 0; j <= 5; ++j) {
      var y = PLOT.top + height - PLOT.marker - (height - 2 * PLOT.marker) * j / 5;
      context.beginPath(); context.moveTo(PLOT.left - 5, y); context.lineTo(PLOT.left, y); context.stroke();
      context.fillText(formatNumber(state.yMax * j / 5), PLOT.left - 7, y);
    }
    context.font = '13px system-ui, sans-serif';
    context.textAlign = 'center'; context.textBaseline = 'bottom';
    context.fillText(kind.figures[kind.plot.x].label, PLOT.left + width / 2, PLOT.height - 6);
    context.save();
    context.translate(16, PLOT.top + height / 2); context.rotate(-Math.PI / 2);
    context.textBaseline = 'top';
    context.fillText(kind.figures[kind.plot.y].label, 0, 0);
    context.restore();
  }

  function drawLegend(context, width, height, scale, low, high, label) {
    var left = PLOT.left + width + 24, barWidth = 16;
    for (var y = 0; y < height; ++y) {
      var rgb = colourAt(1 - y / (height - 1));
      context.fillStyle = 'rgb(' + rgb.join(',') + ')';
      context.fillRect(left, PLOT.top + y, barWidth, 1);
    }
    context.strokeRect(left - 0.5, PLOT.top - 0.5, barWidth + 1, height + 1);
    context.fillStyle = '#1d2430'; context.textAlign = 'left'; context.textBaseline = 'middle';
    context.font = '12px system-ui, sans-serif';
    for (var i = 0; i <= 4; ++i) {
      var t = i / 4;
      var value = high > low ? scale.value(t) : low;
      context.fillText(formatNumber(value), left + barWidth + 5, PLOT.top + height - t * (height - 1));
    }
    context.textAlign = 'center'; context.textBaseline = 'bottom';
    context.fillText(label, left + barWidth / 2 + 12, PLOT.top + height + 40);
  }

  function compare(state) {
    var key = state.sortKey, sign = state.descending ? -1 : 1;
    return function (a, b) {
      var left, right;
      if (key === 'id') { left = Number(flatText(a.id)); right = Number(flatText(b.id));
        if (isNaN(left) || isNaN(right)) { left = flatText(a.id); right = flatText(b.id); } }
      else if (key === 'items') { left = a.search; right = b.search; }
      else { left = a.figures[key]; right = b.figures[key];
        if (left === null && right === null) return 0;
        if (left === null) return 1;
        if (right === null) return -1; }
      return left < right ? -sign : left > right ? sign : 0;
    };
  }

  function renderTable(state) {
    var kind = state.kind, text = state.text.toLowerCase();
    state.visible = kind.records.filter(function (record) {
      return (text === '' || record.search.indexOf(text) >= 0) &&
             passesRanges(state, function (i) { return record.figures[i]; });
    });
    state.visible.sort(compare(state));
    var body = element('tbody');
    state.visible.slice(0, MAX_ROWS).forEach(function (record) {
      var row = element('tr');
      row.setAttribute('data-id', flatText(record.id));
      if (state.chosen === record) row.className = 'chosen';
      var id = element('td');
      appendText(id, record.id, 'NULL');
      row.appendChild(id);
      var items = element('td', 'items');
      record.items.forEach(function (item, index) {
        if (index > 0) items.appendChild(document.createTextNode(', '));
        appendItem(items, item);
      });
      if (record.head) {
        if (record.items.length > 0) items.appendChild(document.createTextNode(' '));
        items.appendChild(element('span', 'arrow', '\u21D2 '));
        appendItem(items, record.head);
      }
      row.appendChild(items);
      record.figures.forEach(function (value) { row.appendChild(element('td', '', formatNumber(value))); });
      row.addEventListener('click', function () { chooseRecord(state, record); });
      body.appendChild(row);
    });
    state.body.parentNode.replaceChild(body, state.body);
    state.body = body;
    state.headers.forEach(function (header) {
      header.node.className = (header.key === 'items' ? 'items ' : '') +
          (header.key === state.sortKey ? (state.descending ? 'sorted-desc' : 'sorted-asc') : '');
    });
    var limit = kind.records.length < kind.shown ? 'the top ' + kind.records.length + ' of ' + kind.shown +
        ' by ' + (kind.rank >= 0 ? kind.figures[kind.rank].label.toLowerCase() : 'position') : 'all ' + kind.shown;
    state.tableNote.textContent = 'The table holds ' + limit + ' ' + kind.name + '; ' + state.visible.length +
        ' match the filters' + (state.visible.length > MAX_ROWS ? ', the first ' + MAX_ROWS + ' shown' : '') + '.';
    state.tableNote.setAttribute('data-matches', String(state.visible.length));
  }

  function chooseRecord(state, record) {
    state.chosen = record;
    var kind = state.kind, details = element('div', 'details');
    details.appendChild(element('h3', '', (kind.name === 'rules' ? 'Rule ' : 'Itemset ') + flatText(record.id)));
    var list = element('ul');
    if (record.head) {
      var head = element('li');
      head.appendChild(document.createTextNode('head: '));
      appendItem(head, record.head);
      list.appendChild(head);
    }
    record.items.forEach(function (item) {
      var li = element('li');
      if (record.head) li.appendChild(document.createTextNode('body: '));
      appendItem(li, item);
      list.appendChild(li);
    });
    details.appendChild(list);
    var figures = element('p');
    figures.textContent = kind.figures.map(function (figure, i) {
      return figure.label + ' ' + formatNumber(record.figures[i]);
    }).join(' \u00B7 ');
    details.appendChild(figures);
    if (record.examples === null) {
      details.appendChild(element('p', 'note', 'No example transactions: run command m.'));
    } else if (record.examples.length === 0) {
      details.appendChild(element('p', 'note', 'No example transactions were kept.'));
    } else {
      details.appendChild(element('p', '', 'Example transaction IDs' + (record.more ? ' (the first ' + record.examples.length + ')' : '') + ':'));
      var examples = element('ul', 'examples');
      record.examples.forEach(function (id) {
        var li = element('li');
        appendText(li, id, 'NULL');
        examples.appendChild(li);
      });
      details.appendChild(examples);
    }
    state.details.parentNode.replaceChild(details, state.details);
    state.details = details;
    Array.prototype.forEach.call(state.body.children, function (row) {
      row.className = row.getAttribute('data-id') === flatText(record.id) ? 'chosen' : '';
    });
  }

  function update(state) {
    drawPlot(state);
    renderTable(state);
  }

  function stateOf(name) {
    var state = states[name];
    if (!state) throw new Error('no ' + name + ' on this page');
    return state;
  }

  // Header clicks: the same column again turns the order round; figures
  // start with the largest, the ID and the items with the smallest.
  function sortBy(name, key) {
    var state = stateOf(name);
    if (state.sortKey === key) state.descending = !state.descending;
    else { state.sortKey = key; state.descending = typeof key === 'number'; }
    renderTable(state);
  }

  function filter(name, text) {
    var state = stateOf(name);
    state.text = text;
    renderTable(state);
  }

  function setRange(name, figureKey, min, max) {
    var state = stateOf(name);
    var index = state.kind.figures.findIndex(function (figure) { return figure.key === figureKey; });
    if (index < 0) throw new Error('no figure ' + figureKey);
    state.ranges[index] = { min: min === undefined ? null : min, max: max === undefined ? null : max };
    update(state);
  }

  function choose(name, id) {
    var state = stateOf(name);
    var record = state.kind.records.find(function (r) { return flatText(r.id) === String(id); });
    if (!record) throw new Error('no record ' + id);
    chooseRecord(state, record);
  }

  function writeSummary() {
    var list = document.getElementById('summary');
    function add(term, value) {
      var div = element('div');
      div.appendChild(element('dt', '', term));
      var dd = element('dd');
      appendText(dd, value, '');
      div.appendChild(dd);
      list.appendChild(div);
    }
    add('Database', data.database);
    ['rules', 'itemsets'].forEach(function (name) {
      var kind = data[name];
      add(name === 'rules' ? 'Rules' : 'Itemsets', kind === null ? 'none' :
          kind.stored + (kind.measured ? ' (' + kind.shown + ' measured)' : ' (not measured)'));
    });
    var measured = [data.rules, data.itemsets].filter(function (kind) { return kind && kind.transactions !== null; });
    add('Transactions measured', measured.length ? String(measured[0].transactions) : 'none (run command m)');
    add('Written', data.written);
  }

  // The section "What changed": the changes that command d stored
  // (src/view/change_records.cc), data.changes: null when there are none,
  // else kind ("itemsets" or "rules"), baseline, incident (their
  // transactions), shown (the candidates), points: baseline support,
  // incident support and label (an index of CHANGE_LABELS) of every
  // candidate, flat; records: the first ones in d's order, each { id,
  // label, counts, supports, confidences (rules), growth (null: infinite),
  // excess, q, explained (the id of the set that explains it, or null),
  // head (null for an itemset), items, examples }.
  var CHANGE_LABELS = ['new', 'grew', 'shrank', 'vanished', 'stable'];
  var CHANGE_COLOURS = ['#d62728', '#ff7f0e', '#1f77b4', '#7b3fb0', '#a3abb8'];
  var changeState = null;

  // Labels in the order new, grew, shrank, vanished, stable; then by the
  // size of the excess; each explained record after the one that explains
  // it.
  function orderChanges(records) {
    var byId = {};
    records.forEach(function (record) { byId[flatText(record.id)] = record; });
    var rank = function (record) { return CHANGE_LABELS.indexOf(record.label); };
    var heads = records.filter(function (record) {
      return record.explained === null || !byId[flatText(record.explained)];
    });
    heads.sort(function (a, b) {
      return rank(a) - rank(b) || Math.abs(b.excess) - Math.abs(a.excess) ||
          Number(flatText(a.id)) - Number(flatText(b.id));
    });
    var ordered = [];
    heads.forEach(function (head) {
      ordered.push({ record: head, explained: false });
      records.forEach(function (record) {
        if (record !== head && record.explained !== null && flatText(record.explained) === flatText(head.id))
          ordered.push({ record: record, explained: true });
      });
    });
    return ordered;
  }

  function percent(value) { return value === null ? '\u2013' : String(Number(value.toPrecision(3))) + '%'; }

  function changeItems(cell, record) {
    if (record.head) {
      appendItem(cell, record.head);
      cell.appendChild(element('span', 'arrow', ' \u21D0 '));
    }
    record.items.forEach(function (item, index) {
      if (index > 0) cell.appendChild(document.createTextNode(', '));
      appendItem(cell, item);
    });
  }

  function renderChanges() {
    var state = changeState;
    state.body.textContent = '';
    state.visible = state.ordered.filter(function (entry) {
      return state.showStable || entry.record.label !== 'stable';
    });
    state.visible.forEach(function (entry) {
      var record = entry.record;
      var row = element('tr', entry.explained ? 'explained' : '');
      row.setAttribute('data-id', flatText(record.id));
      var label = element('td', 'label');
      label.appendChild(element('span', 'swatch label-' + record.label));
      label.appendChild(document.createTextNode(entry.explained ? '\u21B3 same counts' : record.label));
      row.appendChild(label);
      row.appendChild(element('td', '', formatNumber(Math.round(record.excess))));
      row.appendChild(element('td', '', record.counts[0] + ' (' + percent(record.supports[0]) + ')'));
      row.appendChild(element('td', '', record.counts[1] + ' (' + percent(record.supports[1]) + ')'));
      if (record.confidences)
        row.appendChild(element('td', '', percent(record.confidences[0]) + ' \u2192 ' + percent(record.confidences[1])));
      row.appendChild(element('td', '', record.growth === null ? '\u221E' : formatNumber(record.growth)));
      row.appendChild(element('td', '', formatNumber(record.q)));
      var items = element('td', 'items');
      changeItems(items, record);
      row.appendChild(items);
      var examples = element('td', 'items examples');
      record.examples.forEach(function (id, index) {
        if (index > 0) examples.appendChild(document.createTextNode(', '));
        appendText(examples, id, 'NULL');
      });
      row.appendChild(examples);
      state.body.appendChild(row);
    });
    var stable = state.ordered.length - state.ordered.filter(function (e) { return e.record.label !== 'stable'; }).length;
    state.note.textContent = state.visible.length + ' of ' + state.ordered.length + ' rows shown' +
        (state.showStable ? '' : ' (' + stable + ' stable hidden)') +
        (data.changes.records.length < data.changes.shown ? '; the table holds the first ' +
         data.changes.records.length + ' of ' + data.changes.shown + ' in the order of command d' : '');
  }

  // Baseline support (x) against incident support (y), both logarithmic;
  // a support of 0 is drawn on the axis, below the least one found.
  function drawChanges() {
    var changes = data.changes, canvas = changeState.canvas, context = canvas.getContext('2d');
    var width = PLOT.width - PLOT.left - PLOT.right, height = PLOT.height - PLOT.top - PLOT.bottom;
    var low = Infinity, high = 0, p = changes.points;
    for (var i = 0; i < p.length; i += 3) {
      [p[i], p[i + 1]].forEach(function (v) { if (v > 0) { low = Math.min(low, v); high = Math.max(high, v); } });
    }
    if (!(high > 0)) { low = 1; high = 100; }
    var floor = low / 2, a = Math.log(floor), b = Math.log(Math.max(high, floor * 10));
    var at = function (v) { return (Math.log(v > 0 ? v : floor) - a) / (b - a); };
    var px = function (v) { return PLOT.left + PLOT.marker + at(v) * (width - 2 * PLOT.marker); };
    var py = function (v) { return PLOT.top + height - PLOT.marker - at(v) * (height - 2 * PLOT.marker); };
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.strokeStyle = '#4a5262'; context.fillStyle = '#1d2430'; context.lineWidth = 1;
    context.strokeRect(PLOT.left - 0.5, PLOT.top - 0.5, width + 1, height + 1);
    context.font = '12px system-ui, sans-serif';
    var ticks = [floor];
    for (var t = Math.pow(10, Math.ceil(Math.log10(low))); t <= high * 1.0001; t *= 10) ticks.push(t);
    ticks.forEach(function (v, index) {
      var text = index === 0 ? '0' : formatNumber(v) + '%';
      context.textAlign = 'center'; context.textBaseline = 'top';
      context.fillText(text, px(v), PLOT.top + height + 7);
      context.textAlign = 'right'; context.textBaseline = 'middle';
      context.fillText(text, PLOT.left - 7, py(v));
    });
    context.strokeStyle = '#8a93a3'; context.setLineDash([4, 4]);
    context.beginPath(); context.moveTo(px(floor), py(floor)); context.lineTo(px(Math.exp(b)), py(Math.exp(b))); context.stroke();
    context.setLineDash([]);
    var drawn = 0;
    for (var label = 4; label >= 0; --label) {
      context.fillStyle = CHANGE_COLOURS[label];
      for (var j = 0; j < p.length; j += 3) {
        if (p[j + 2] !== label || isNaN(p[j]) || isNaN(p[j + 1]) || p[j] === null || p[j + 1] === null) continue;
        context.fillRect(px(p[j]) - 2, py(p[j + 1]) - 2, 4, 4);
        ++drawn;
      }
    }
    context.font = '13px system-ui, sans-serif'; context.fillStyle = '#1d2430';
    context.textAlign = 'center'; context.textBaseline = 'bottom';
    context.fillText('Baseline support (%)', PLOT.left + width / 2, PLOT.height - 6);
    context.save(); context.translate(16, PLOT.top + height / 2); context.rotate(-Math.PI / 2);
    context.textBaseline = 'top'; context.fillText('Incident support (%)', 0, 0); context.restore();
    context.textAlign = 'left'; context.textBaseline = 'middle'; context.font = '12px system-ui, sans-serif';
    CHANGE_LABELS.forEach(function (name, index) {
      var y = PLOT.top + 10 + index * 20;
      context.fillStyle = CHANGE_COLOURS[index];
      context.fillRect(PLOT.left + width + 24, y - 5, 10, 10);
      context.fillStyle = '#1d2430';
      context.fillText(name, PLOT.left + width + 40, y);
    });
    canvas.setAttribute('data-points', String(drawn));
    changeState.points = drawn;
  }

  function buildChanges() {
    var changes = data.changes;
    var section = element('section');
    section.id = 'changes';
    section.appendChild(element('h2', '', 'What changed'));
    var counts = CHANGE_LABELS.map(function () { return 0; });
    for (var i = 2; i < changes.points.length; i += 3) ++counts[changes.points[i]];
    section.appendChild(element('p', 'note', changes.shown + ' ' + changes.kind + ' compared, ' +
        changes.baseline + ' baseline and ' + changes.incident + ' incident transactions: ' +
        CHANGE_LABELS.map(function (name, index) { return counts[index] + ' ' + name; }).join(', ') +
        '. Every one as a point, baseline support against incident support, coloured by its label; ' +
        'the dashed line is no change.'));
    var canvas = element('canvas', 'plot');
    canvas.width = PLOT.width; canvas.height = PLOT.height;
    section.appendChild(canvas);
    var filters = element('div', 'filters');
    var toggle = element('label', '', ' Show stable rows');
    var box = element('input');
    box.type = 'checkbox';
    toggle.insertBefore(box, toggle.firstChild);
    filters.appendChild(toggle);
    section.appendChild(filters);
    var tableBox = element('div', 'tablebox');
    var table = element('table');
    var head = element('thead'), row = element('tr');
    var names = ['Label', 'Excess flows', 'Baseline', 'Incident'];
    if (changes.kind === 'rules') names.push('Confidence');
    names.push('Growth', 'Adjusted p', changes.kind === 'rules' ? 'Rule (head \u21D0 body)' : 'Items',
               'Incident examples');
    names.forEach(function (name) { row.appendChild(element('th', name === 'Items' || name.indexOf('Rule') === 0 || name === 'Incident examples' ? 'items' : '', name)); });
    head.appendChild(row);
    table.appendChild(head);
    var body = element('tbody');
    table.appendChild(body);
    tableBox.appendChild(table);
    section.appendChild(tableBox);
    var note = element('p', 'note');
    section.appendChild(note);
    document.getElementById('kinds').appendChild(section);
    changeState = { canvas: canvas, body: body, note: note, showStable: false,
                    ordered: orderChanges(changes.records), visible: [], points: 0 };
    box.addEventListener('change', function () { showStable(box.checked); });
    drawChanges();
    renderChanges();
  }

  function showStable(shown) {
    changeState.showStable = shown;
    renderChanges();
  }

  writeSummary();
  var kinds = [data.rules, data.itemsets].filter(function (kind) { return kind !== null && kind.stored + kind.shown > 0; });
  var changed = data.changes !== null && data.changes.shown > 0;
  if (kinds.length === 0 && !changed) {
    var empty = document.getElementById('empty');
    empty.hidden = false;
    empty.appendChild(document.createTextNode('\u2018'));
    appendText(empty, data.database, '');
    empty.appendChild(document.createTextNode('\u2019 holds neither rules nor itemsets.'));
  }
  kinds.forEach(function (kind) {
    var state = setUp(kind);
    if (kind.shown === 0) return;
    update(state);
    if (state.visible.length > 0) chooseRecord(state, state.visible[0]);
  });
  if (changed) buildChanges();
  window.vexmorPage = {
    showStable: showStable,
    changeIds: function () { return changeState.visible.map(function (e) { return flatText(e.record.id); }); },
    changePoints: function () { return changeState.points; },
    sortBy: sortBy, filter: filter, setRange: setRange, choose: choose,
    visibleIds: function (name) { return stateOf(name).visible.map(function (r) { return flatText(r.id); }); },
    pointCount: function (name) { return stateOf(name).points; }
  };
  if (performance.mark) performance.mark('vexmor-drawn');
  document.documentElement.setAttribute('data-drawn-ms', String(Math.round(performance.now())));
  document.documentElement.setAttribute('data-ready', '1');
})();

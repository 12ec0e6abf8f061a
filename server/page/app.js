// The design page: the form's fields are the command's options (name = the
// API key), the results are drawn from the API's answer. The requirements
// live in the address's query string, so a link reproduces a design.
(function () {
  "use strict";

  var form = document.getElementById("requirements");
  var errorBox = document.getElementById("error");
  var results = document.getElementById("results");
  var designButton = document.getElementById("design");
  var responsePlot = null;
  var delayPlot = null;
  var stepPlot = null;
  var plotWindows = null;  // {pass: [lo, hi], all: [lo, hi]}
  var plotRows = null;     // {all: rows of the design's response, pass: of its pass band's own}
  var passShown = false;   // the response plot shows the pass band
  // The outputs the command offers (asked of the server at the start).
  var offered = [];
  var OUTPUTS = ["netlist", "ltspice", "touchstone", "csv", "schematic_svg", "plot_svg", "step_csv"];
  // Files that the command may refuse for a design it makes: each asked
  // for in a request of its own, so that its refusal leaves the design and
  // the other files.
  var SEPARATE = ["ltspice", "touchstone"];
  var OUTPUT_KEYS = {netlist: "netlist", ltspice: "ltspice", touchstone: "touchstone",
                     csv: "csv", schematic_svg: "schematic", plot_svg: "plot", step_csv: "step"};

  function fields() {
    return Array.prototype.filter.call(form.elements, function (e) {
      return e.name && !e.disabled;
    });
  }

  // ---- Numbers as people read them

  var PREFIXES = [[1e9, "G"], [1e6, "M"], [1e3, "k"], [1, ""], [1e-3, "m"],
                  [1e-6, "\u00b5"], [1e-9, "n"], [1e-12, "p"], [1e-15, "f"]];

  function si(value, unit, digits) {
    if (value === null || value === undefined || !isFinite(value)) return String(value);
    if (value === 0) return "0 " + unit;
    var a = Math.abs(value);
    for (var k = 0; k < PREFIXES.length; ++k) {
      if (a >= PREFIXES[k][0] * 0.9999995 || k === PREFIXES.length - 1) {
        return Number((value / PREFIXES[k][0]).toPrecision(digits || 6)) + " " +
               PREFIXES[k][1] + unit;
      }
    }
    return String(value);
  }

  function db(x, digits) {
    return x === null || x === undefined ? "\u2013" : x.toFixed(digits === undefined ? 3 : digits) + " dB";
  }

  var UNIT_HZ = {"Hz": 1, "kHz": 1e3, "MHz": 1e6, "GHz": 1e9, "rad/s": 1 / (2 * Math.PI)};

  // ---- The query string

  // The sweep's start and stop fields are the one key sweep, START,STOP
  // (one of them alone is sent as it is, for the command's own refusal).
  function formOptions() {
    var o = {};
    var sweep = [];
    fields().forEach(function (e) {
      var v = e.value.trim();
      if (e.hasAttribute("data-part")) sweep[Number(e.getAttribute("data-part"))] = v;
      else if (v !== "") o[e.name] = v;
    });
    var parts = sweep.filter(function (v) { return v; });
    if (parts.length) o.sweep = parts.join(",");
    return o;
  }

  // The fields of a query; a field it does not name is emptied (a select
  // to its first choice), so that Back shows the earlier design's form.
  function fillForm(params) {
    fields().forEach(function (e) {
      if (e.hasAttribute("data-part")) {
        e.value = params.has(e.name) ? (params.get(e.name).split(",")[Number(e.getAttribute("data-part"))] || "") : "";
      } else if (params.has(e.name)) e.value = params.get(e.name);
      else if (e.tagName === "SELECT") e.selectedIndex = 0;
      else e.value = "";
    });
  }

  function queryOf(options) {
    var p = new URLSearchParams();
    Object.keys(options).forEach(function (k) { p.set(k, options[k]); });
    return p.toString();
  }

  // ---- The server

  function post(path, body) {
    return fetch(path, {
      method: "POST",
      headers: {"Content-Type": "application/json"},
      body: JSON.stringify(body)
    }).then(function (r) {
      return r.json().then(function (j) { return {status: r.status, json: j}; },
                           function () { return {status: r.status, json: {error: "the server answered " + r.status}}; });
    });
  }

  // Hides the fields of options the command does not have (yet).
  function learnOptions() {
    var keys = fields().map(function (e) { return e.name; });
    OUTPUTS.forEach(function (o) { keys.push(OUTPUT_KEYS[o]); });
    return post("/api/options", {command: "design", keys: keys}).then(function (a) {
      if (a.status !== 200) return;
      var kinds = a.json.kinds || {};
      fields().forEach(function (e) {
        if (!kinds[e.name]) {
          e.disabled = true;
          e.setAttribute("data-missing", "");
          var label = e.closest("label");
          if (label) label.hidden = true;
        }
      });
      offered = OUTPUTS.filter(function (o) { return kinds[OUTPUT_KEYS[o]] === "file"; });
    });
  }

  function showError(message) {
    errorBox.textContent = message;
    errorBox.hidden = false;
  }

  var designs = 0;  // the latest design's number: older answers are dropped

  // `asked`: by the button or Enter (not by opening a link or going Back);
  // it then makes a history entry of its own, so that Back returns to the
  // design before, and on a phone, whose results lie below the form, they
  // are scrolled into view.
  function design(asked) {
    var seq = ++designs;
    var options = formOptions();
    var query = "?" + queryOf(options);
    if (asked && query !== location.search) history.pushState(null, "", query);
    else history.replaceState(null, "", query);
    var body = {};
    Object.keys(options).forEach(function (k) { body[k] = options[k]; });
    body.outputs = offered.filter(function (o) { return SEPARATE.indexOf(o) < 0; })
                          .concat(["response"]);
    // A band-pass's step view is the envelope of its carrier.
    if (options.type === "bandpass" && body.outputs.indexOf("step_csv") >= 0) body.envelope = true;
    var extras = offered.filter(function (o) { return SEPARATE.indexOf(o) >= 0; }).map(function (o) {
      var b = {};
      Object.keys(options).forEach(function (k) { b[k] = options[k]; });
      b.outputs = [o];
      return post("/api/design", b).then(function (a) {
        return a.status === 200 ? {name: o, text: a.json.outputs[o]} : {name: o, error: a.json.error};
      }, function (e) { return {name: o, error: String(e)}; });
    });
    designButton.disabled = true;
    var started = performance.now();
    return post("/api/design", body).then(function (a) {
      if (seq !== designs) return;
      designButton.disabled = false;
      if (a.status !== 200) {
        showError(a.json.error || ("the server answered " + a.status));
        return;
      }
      errorBox.hidden = true;
      errorBox.textContent = "";
      render(a.json, options);
      if (plotWindows) densePassBand(options, plotWindows.pass, seq);
      document.body.setAttribute("data-drawn-ms", String(performance.now() - started));
      if (asked && window.matchMedia("(max-width: 760px)").matches) {
        results.scrollIntoView({behavior: "smooth", block: "start"});
      }
      return Promise.all(extras).then(function (files) {
        if (seq === designs) renderExtraDownloads(files, options);
      });
    }, function (e) {
      designButton.disabled = false;
      showError("no answer from the server: " + e);
    });
  }

  // ---- The results

  function para(parent, text, cls) {
    var p = document.createElement("p");
    p.textContent = text;
    if (cls) p.className = cls;
    parent.appendChild(p);
  }

  var TYPE_WORDS = {lowpass: "low-pass", highpass: "high-pass", bandpass: "band-pass", bandstop: "band-stop"};

  function edgesHz(j, key) {
    var v = j[key];
    if (v === null || v === undefined) return [];
    if (Array.isArray(v)) return v;  // the band types give hertz
    return [v * (UNIT_HZ[j.unit] || 1)];
  }

  function renderSummary(j) {
    var s = document.getElementById("summary");
    s.textContent = "";
    var kind = j.response ? j.response + " " : "";
    para(s, "Order " + j.order + " " + kind + (TYPE_WORDS[j.type] || j.type) +
         (j.form ? ", " + j.form + " form" : "") + ": " + j.finite_zeros +
         " finite zeros, " + j.zeros_at_infinity + " at infinity");
    var edges = edgesHz(j, "edge").map(function (f) { return si(f, "Hz"); }).join(", ");
    var stops = edgesHz(j, "stopband_edge").map(function (f) { return si(f, "Hz"); }).join(", ");
    para(s, (j.ripple_db !== undefined && j.ripple_db !== null ? "Ripple " + j.ripple_db + " dB, "
             : j.edge_loss_db !== undefined && j.edge_loss_db !== null
                 ? "Loss at the edge " + j.edge_loss_db + " dB, " : "") +
         "edge " + edges + (stops ? ", stop band from " + stops : "") +
         (j.min_stopband_loss_db !== null && j.min_stopband_loss_db !== undefined
              ? ", least stop-band loss " + db(j.min_stopband_loss_db, 2) : ""));
    if (j.center_hz) para(s, "Centre " + si(j.center_hz, "Hz") + ", bandwidth " + si(j.bandwidth_hz, "Hz"));
    // A coupled-resonator form: its loss is its own, tuned, off the function.
    if (j.coupled) {
      para(s, "Resonators of " + si(j.coupled.resonator_inductance_h, "H") + ", " +
           (j.coupled.exact ? "exact" : "approximate, tuned") + ": deviation from the function " +
           db(j.deviation_db, 3) + " from " + si(j.coupled.deviation_band_hz[0], "Hz") + " to " +
           si(j.coupled.deviation_band_hz[1], "Hz"));
    }
    para(s, "Source " + si(j.source_ohms, "\u03a9") + ", load " + si(j.load_ohms, "\u03a9") +
         ", " + j.termination + " termination");
    var an = j.analysis || {};
    if (an.q) {
      para(s, "With the Q: loss at the edge " + db(an.q.edge_loss_db) + ", pass band " +
           db(an.q.pass_band_loss_db[0]) + " to " + db(an.q.pass_band_loss_db[1]) +
           ", least stop-band loss " + db(an.q.min_stopband_loss_db, 2));
    }
    if (an.eseries) {
      para(s, an.eseries.series + " values: pass band up to " + db(an.eseries.pass_band_loss_db[1]) +
           ", least stop-band loss " + db(an.eseries.min_stopband_loss_db, 2) +
           (an.eseries.meets_requirements ? ", requirements met" : ", requirements not met"));
    }
    if (j.tolerance) {
      para(s, "Yield at \u00b1" + j.tolerance.percent + " %: " +
           (100 * j.tolerance.yield).toFixed(1) + " % of " + j.tolerance.trials + " trials");
    }
    if (j.buildable === false) {
      var words = (j.outside_range || []).map(function (f) {
        var unit = f.name.charAt(0) === "L" ? "H" : "F";
        return f.name + " " + si(f.value, unit, 4) + (f.bound === "min" ? " below " : " above ") +
               si(f.limit, unit, 4);
      });
      para(s, "Outside the buildable range: " + words.join(", ") +
           (j.range_impedance_ohms
                ? "; an impedance of " + si(j.range_impedance_ohms[0], "\u03a9") + " to " +
                  si(j.range_impedance_ohms[1], "\u03a9") + " brings every element inside"
                : "; no impedance level brings every element inside; no form but pi and tee " +
                  "is offered yet"), "warning");
    }
    (j.notes || []).forEach(function (n) { para(s, n, "note"); });
    (j.warnings || []).forEach(function (w) { para(s, "Warning: " + w, "warning"); });
  }

  var KIND_UNIT = {C: "F", L: "H", R: "\u03a9"};

  function renderElements(j) {
    var table = document.getElementById("elements");
    var body = table.tBodies[0];
    body.textContent = "";
    var standard = j.eseries || null;
    table.className = standard ? "" : "exact-only";
    var arms = 0, lastArm = null;
    (j.elements || []).forEach(function (e, i) {
      var m = /^[A-Za-z]+(\d+)/.exec(e.name);
      var arm = m ? m[1] : e.name;
      if (arm !== lastArm) { ++arms; lastArm = arm; }
      var tr = document.createElement("tr");
      tr.className = arms % 2 ? "arm-odd" : "arm-even";
      tr.setAttribute("data-name", e.name);
      tr.setAttribute("data-arm", arm);
      tr.setAttribute("data-value", String(e.value));
      if ((j.outside_range || []).some(function (f) { return f.name === e.name; })) {
        tr.className += " outside-range";
        tr.title = "outside the buildable range";
      }
      var unit = KIND_UNIT[e.kind] || "";
      var cells = [e.name, arm, e.branch, si(e.value, unit, 6),
                   standard && standard[i] ? si(standard[i].standard, unit, 3) +
                       " (" + (standard[i].deviation >= 0 ? "+" : "") +
                       standard[i].deviation.toFixed(2) + " %)" : "",
                   e.from + " \u2013 " + e.to];
      cells.forEach(function (c, k) {
        var td = document.createElement("td");
        td.textContent = c;
        if (k === 3) { td.className = "value"; td.title = String(e.value); }
        if (k === 4) td.className = "standard";
        tr.appendChild(td);
      });
      body.appendChild(tr);
    });
  }

  function renderSchematic(outputs) {
    var fig = document.getElementById("schematic-figure");
    var box = document.getElementById("schematic");
    if (!outputs.schematic_svg) { fig.hidden = true; box.textContent = ""; return; }
    // The server's own drawing, shown as an image (no script of it runs).
    var img = document.createElement("img");
    img.alt = "schematic";
    img.src = URL.createObjectURL(new Blob([outputs.schematic_svg], {type: "image/svg+xml"}));
    box.textContent = "";
    box.appendChild(img);
    fig.hidden = false;
  }

  // The requirement masks in hertz: the loss forbidden above AMAX in the
  // pass bands and below AMIN in the stop bands.
  function masksOf(j, options) {
    var e = edgesHz(j, "edge"), s = edgesHz(j, "stopband_edge");
    var pass = [], stop = [];
    var inf = Infinity;
    if (j.type === "highpass") {
      pass.push([e[0], inf]); if (s.length) stop.push([0, s[0]]);
    } else if (j.type === "bandpass") {
      pass.push([e[0], e[1]]); if (s.length) { stop.push([0, s[0]]); stop.push([s[1], inf]); }
    } else if (j.type === "bandstop") {
      pass.push([0, e[0]]); pass.push([e[1], inf]); if (s.length) stop.push([s[0], s[1]]);
    } else {
      pass.push([0, e[0]]); if (s.length) stop.push([s[0], inf]);
    }
    var amin = options.loss !== undefined && isFinite(Number(options.loss)) ? Number(options.loss)
             : j.min_stopband_loss_db;
    // The equal-ripple responses' ripple, else the flat ones' loss at the edge.
    var amax = j.ripple_db !== undefined && j.ripple_db !== null ? j.ripple_db
             : j.edge_loss_db !== undefined && j.edge_loss_db !== null ? j.edge_loss_db
             : 10 * Math.log10(2);
    return {pass: pass, stop: stop, amax: amax, amin: amin, edges: e};
  }

  // The canvas x of a frequency (dygraphs' own toDomXCoord is linear even
  // on a logarithmic axis).
  function xDom(g, area, x) {
    var r = g.xAxisRange();
    if (g.getOptionForAxis("logscale", "x")) {
      return area.x + (Math.log(x) - Math.log(r[0])) / (Math.log(r[1]) - Math.log(r[0])) * area.w;
    }
    return area.x + (x - r[0]) / (r[1] - r[0]) * area.w;
  }

  function shade(masks) {
    return function (ctx, area, g) {
      var yr = g.yAxisRange();
      ctx.save();
      ctx.fillStyle = "rgba(192, 57, 43, 0.13)";
      function box(f0, f1, l0, l1) {
        var xr = g.xAxisRange();
        var a = Math.max(f0, xr[0]), b = Math.min(f1, xr[1]);
        if (!(b > a)) return;
        var lo = Math.max(l0, yr[0]), hi = Math.min(l1, yr[1]);
        if (!(hi > lo)) return;
        var x0 = xDom(g, area, a), x1 = xDom(g, area, b);
        var y0 = g.toDomYCoord(hi), y1 = g.toDomYCoord(lo);
        ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
      }
      // On the whole response the pass band's forbidden loss is a strip
      // above the ripple (shaded whole it would fill the column where the
      // loss must stay low), as the plot draws it; a view a few ripples
      // high shades all of it.
      var top = yr[1] > 5 * masks.amax ? masks.amax + 0.04 * (yr[1] - yr[0]) : yr[1];
      masks.pass.forEach(function (b) { box(b[0], b[1], masks.amax, top); });
      if (masks.amin !== null && masks.amin !== undefined) {
        masks.stop.forEach(function (b) { box(b[0], b[1], yr[0], masks.amin); });
      }
      ctx.restore();
    };
  }

  function passWindow(j, masks, f) {
    var lo = f[0], hi = f[f.length - 1], e = masks.edges;
    if (j.type === "bandpass") {
      var bw = e[1] - e[0];
      return [Math.max(lo, e[0] - 0.15 * bw), Math.min(hi, e[1] + 0.15 * bw)];
    }
    if (j.type === "highpass") return [Math.max(lo, e[0] * 0.9), hi];
    if (j.type === "bandstop") return [lo, hi];
    return [lo, Math.min(hi, e[0] * 1.1)];
  }

  function nullable(x) { return x === null ? NaN : x; }

  // The plots' rows of a response (the CSV's columns): loss and return
  // loss, and the group delay, with the lossless exact ladder's and the
  // finite Q's beside them when the response has them.
  function rowsOf(r) {
    var nominal = r.nominal || null, lossy = r.lossy || null, f = r.frequency_hz;
    var rows = [], delays = [];
    for (var k = 0; k < f.length; ++k) {
      var row = [f[k], nullable(r.insertion_loss_db[k]), nullable(r.return_loss_db[k])];
      if (nominal) row.push(nullable(nominal.insertion_loss_db[k]), nullable(nominal.return_loss_db[k]));
      if (lossy) row.push(nullable(lossy.insertion_loss_db[k]));
      rows.push(row);
      var d = [f[k], nullable(r.group_delay_s[k])];
      if (nominal) d.push(nullable(nominal.group_delay_s[k]));
      if (lossy) d.push(nullable(lossy.group_delay_s[k]));
      delays.push(d);
    }
    return {loss: rows, delay: delays};
  }

  // The pass-band view's own points: the same design swept over its window
  // alone (the whole response's points are spread over decades), then the
  // pass-band zoom and the group delay are drawn from them.
  var passPoints = 1001;
  function densePassBand(options, window, seq) {
    var b = {};
    Object.keys(options).forEach(function (k) { b[k] = options[k]; });
    b.sweep = window[0] + "Hz," + window[1] + "Hz";
    b.sweep_scale = window[1] / window[0] > 10 ? "log" : "lin";
    b.points = String(passPoints);
    b.outputs = ["response"];
    return post("/api/design", b).then(function (a) {
      if (seq !== designs || a.status !== 200) return;
      plotRows.pass = rowsOf(a.json.outputs.response);
      var inBand = 0;
      plotRows.pass.loss.forEach(function (row) {
        if (plotWindows.passBands.some(function (b) { return row[0] >= b[0] && row[0] <= b[1]; })) ++inBand;
      });
      document.body.setAttribute("data-pass-in-band", String(inBand));
      document.body.setAttribute("data-pass-points", String(plotRows.pass.loss.length));
      if (delayPlot) delayPlot.updateOptions({file: plotRows.pass.delay});
      if (passShown && responsePlot) responsePlot.updateOptions({file: plotRows.pass.loss});
    }, function () {});
  }

  function renderPlots(j, options) {
    var r = j.outputs.response;
    var f = r.frequency_hz;
    var nominal = r.nominal || null;
    var real = nominal !== null;
    var labels = ["Frequency", real ? "Insertion loss (real parts)" : "Insertion loss",
                  real ? "Return loss (real parts)" : "Return loss"];
    if (real) labels.push("Insertion loss (lossless exact)", "Return loss (lossless exact)");
    // With a Q and a series both: the exact values with the Q beside them.
    var lossy = r.lossy || null;
    if (lossy) labels.push("Insertion loss (finite Q, exact values)");
    var all = rowsOf(r);
    var rows = all.loss, delays = all.delay;
    plotRows = {all: all, pass: null};
    passShown = false;
    document.body.removeAttribute("data-pass-points");
    document.body.setAttribute("data-all-points", String(f.length));
    document.body.setAttribute("data-all-range", f[0] + "," + f[f.length - 1]);
    var masks = masksOf(j, options);
    var top = masks.amin !== null && masks.amin !== undefined ? Math.ceil((masks.amin + 20) / 10) * 10 : 60;
    plotWindows = {all: [f[0], f[f.length - 1]], pass: passWindow(j, masks, f), passBands: masks.pass,
                   passDb: [0, Math.max(3 * masks.amax, 1)], allDb: [0, top]};
    var logx = j.type !== "bandpass" && j.type !== "bandstop" || f[f.length - 1] / f[0] > 10;
    var hz = function (x) { return si(x, "Hz", 5); };
    var dbf = function (y) { return isFinite(y) ? y.toFixed(4) + " dB" : "\u221e"; };
    // Told apart with any colour vision (Okabe and Ito's palette): blue and
    // vermillion for the shown ladder, sky blue and orange for the lossless
    // one, bluish green for the finite Q alone.
    var colours = ["#0072B2", "#D55E00", "#56B4E9", "#E69F00", "#009E73"];
    if (responsePlot) responsePlot.destroy();
    responsePlot = new Dygraph(document.getElementById("response-plot"), rows, {
      labels: labels,
      colors: colours,
      logscale: false,
      axes: {
        x: {logscale: logx, valueFormatter: hz, axisLabelFormatter: function (x) { return si(x, "Hz", 3); },
            axisLabelWidth: 70},
        y: {valueFormatter: dbf, axisLabelWidth: 40}
      },
      ylabel: "loss (dB)",
      valueRange: plotWindows.allDb,
      labelsDiv: document.getElementById("plot-legend"),
      labelsSeparateLines: false,
      legend: "always",
      connectSeparatedPoints: false,
      underlayCallback: shade(masks),
      strokeWidth: 1.6
    });
    var delayLabels = ["Frequency", real ? "Group delay (real parts)" : "Group delay"];
    if (real) delayLabels.push("Group delay (lossless exact)");
    if (lossy) delayLabels.push("Group delay (finite Q, exact values)");
    if (delayPlot) delayPlot.destroy();
    delayPlot = new Dygraph(document.getElementById("delay-plot"), delays, {
      labels: delayLabels,
      colors: ["#CC79A7", "#56B4E9", "#009E73"],
      dateWindow: plotWindows.pass,
      axes: {
        x: {valueFormatter: hz, axisLabelFormatter: function (x) { return si(x, "Hz", 3); },
            axisLabelWidth: 70},
        y: {valueFormatter: function (y) { return si(y, "s", 4); },
            axisLabelFormatter: function (y) { return si(y, "s", 3); }, axisLabelWidth: 60}
      },
      labelsDiv: document.getElementById("delay-legend"),
      legend: "always",
      strokeWidth: 1.6
    });
    document.getElementById("show-nominal-label").hidden = !real;
    document.getElementById("show-real-label").hidden = !real;
    document.getElementById("show-lossy-label").hidden = !lossy;
    var names = [];
    if (options.q_inductor || options.q_capacitor) names.push("finite Q");
    if (options.eseries) names.push(options.eseries + " values");
    document.getElementById("real-name").textContent = names.join(" and ") || "real parts";
    applyVisibility();
  }

  function applyVisibility() {
    if (!responsePlot) return;
    var showReturn = document.getElementById("show-return").checked;
    var showNominal = document.getElementById("show-nominal").checked;
    var showReal = document.getElementById("show-real").checked;
    var n = responsePlot.numColumns() - 1;
    var real = n > 2;
    responsePlot.setVisibility(0, !real || showReal);
    responsePlot.setVisibility(1, showReturn && (!real || showReal));
    if (real) {
      responsePlot.setVisibility(2, showNominal);
      responsePlot.setVisibility(3, showReturn && showNominal);
      delayPlot.setVisibility(0, showReal);
      delayPlot.setVisibility(1, showNominal);
    }
    if (n > 4) {
      var showLossy = document.getElementById("show-lossy").checked;
      responsePlot.setVisibility(4, showLossy);
      delayPlot.setVisibility(2, showLossy);
    }
  }

  function fileName(options, ext) {
    var t = options.type || "lowpass";
    return "zladder-" + t + "." + ext;
  }

  var DOWNLOADS = [["netlist", "Netlist (SPICE)", "cir", "text/plain"],
                   ["ltspice", "LTspice", "asc", "text/plain"],
                   ["touchstone", "Touchstone", "s2p", "text/plain"],
                   ["csv", "CSV", "csv", "text/csv"],
                   ["schematic_svg", "Schematic (SVG)", "schematic.svg", "image/svg+xml"],
                   ["plot_svg", "Plot (SVG)", "plot.svg", "image/svg+xml"],
                   ["step_csv", "Step (CSV)", "step.csv", "text/csv"]];

  function renderDownloads(j, options) {
    var box = document.getElementById("downloads");
    Array.prototype.forEach.call(box.querySelectorAll("a"), function (a) { URL.revokeObjectURL(a.href); });
    box.textContent = "";
    function add(id, label, name, type, text) {
      var a = document.createElement("a");
      a.id = "download-" + id;
      a.textContent = label;
      a.download = name;
      a.href = URL.createObjectURL(new Blob([text], {type: type}));
      box.appendChild(a);
    }
    DOWNLOADS.forEach(function (d) {
      if (typeof j.outputs[d[0]] === "string") add(d[0], d[1], fileName(options, d[2]), d[3], j.outputs[d[0]]);
    });
    var plain = {};
    Object.keys(j).forEach(function (k) { if (k !== "outputs") plain[k] = j[k]; });
    add("json", "JSON", fileName(options, "json"), "application/json", JSON.stringify(plain, null, 2) + "\n");
  }

  // The separately asked files, in the order of DOWNLOADS, before the JSON;
  // one the command refused is shown with its reason.
  function renderExtraDownloads(files, options) {
    var box = document.getElementById("downloads");
    var json = document.getElementById("download-json");
    files.forEach(function (f) {
      var d = DOWNLOADS.filter(function (x) { return x[0] === f.name; })[0];
      var item;
      if (typeof f.text === "string") {
        item = document.createElement("a");
        item.download = fileName(options, d[2]);
        item.href = URL.createObjectURL(new Blob([f.text], {type: d[3]}));
      } else {
        item = document.createElement("span");
        item.className = "unavailable";
        item.title = f.error || "";
      }
      item.id = "download-" + f.name;
      item.textContent = d[1] + (item.tagName === "SPAN" ? " (not for this design)" : "");
      box.insertBefore(item, json);
    });
  }

  // The step response (a band-pass: the envelope of a carrier at its centre
  // switched on at t = 0) from the step table: "time_s,<what>" rows.
  function renderStep(j) {
    var fig = document.getElementById("step-figure");
    var text = j.outputs && j.outputs.step_csv;
    if (stepPlot) { stepPlot.destroy(); stepPlot = null; }
    if (typeof text !== "string") { fig.hidden = true; return; }
    var lines = text.split("\n").filter(function (l) { return l.length > 0; });
    var what = lines[0].split(",")[1];
    var rows = lines.slice(1).map(function (l) {
      var c = l.split(",");
      return [Number(c[0]), Number(c[1])];
    });
    fig.hidden = false;
    var eq = j.equalizer ? " with the delay equalizer" : "";
    var name = what === "envelope" ? "Envelope of the carrier" : "Step";
    document.getElementById("step-caption").textContent =
        (what === "envelope" ? "Envelope of a carrier at the band's centre switched on at t = 0"
                             : "Step response, normalized to the pass band's gain") + eq;
    stepPlot = new Dygraph(document.getElementById("step-plot"), rows, {
      labels: ["Time", name],
      colors: ["#0072B2"],
      axes: {
        x: {valueFormatter: function (x) { return si(x, "s", 5); },
            axisLabelFormatter: function (x) { return si(x, "s", 3); }, axisLabelWidth: 60},
        y: {valueFormatter: function (y) { return y.toFixed(5); }, axisLabelWidth: 40}
      },
      labelsDiv: document.getElementById("step-legend"),
      legend: "always",
      strokeWidth: 1.6
    });
  }

  function render(j, options) {
    results.hidden = false;
    renderSummary(j);
    renderElements(j);
    renderSchematic(j.outputs || {});
    renderPlots(j, options);
    renderStep(j);
    renderDownloads(j, options);
  }

  // The flat responses take the loss at the edge in place of the ripple:
  // the field that does not apply is disabled (and so not sent).
  var FLAT = ["butterworth", "bessel", "legendre", "inverse-chebyshev"];
  function matchResponse() {
    var response = form.elements.namedItem("response");
    var ripple = form.elements.namedItem("ripple");
    var edgeLoss = form.elements.namedItem("edge_loss");
    if (!response || !ripple || !edgeLoss) return;
    if (response.hasAttribute("data-missing") || edgeLoss.hasAttribute("data-missing")) return;
    var flat = FLAT.indexOf(response.value) >= 0;
    ripple.disabled = flat;
    edgeLoss.disabled = !flat;
  }

  // The form chooser's words for the type: which arm each form begins with
  // (the low-pass's shunt C and series L become a high-pass's shunt L and
  // series C, a band-pass's parallel and series LC, a band-stop's series LC
  // to ground and parallel LC in series).
  var FORM_WORDS = {
    lowpass: ["shunt C first", "series L first"],
    highpass: ["shunt L first", "series C first"],
    bandpass: ["shunt parallel LC first", "series LC first"],
    bandstop: ["shunt series LC first", "series parallel LC first"]
  };
  function matchType() {
    var type = form.elements.namedItem("type");
    var formField = form.elements.namedItem("form");
    if (!type || !formField) return;
    var words = FORM_WORDS[type.value] || FORM_WORDS.lowpass;
    Array.prototype.forEach.call(formField.options, function (o) {
      if (o.value === "") o.textContent = "pi: " + words[0] + " (default)";
      else if (o.value === "pi") o.textContent = "pi: " + words[0];
      else if (o.value === "tee") o.textContent = "tee: " + words[1];
      // The coupled-resonator forms are a band-pass's only.
      var band = o.getAttribute("data-band");
      if (band) {
        o.hidden = o.disabled = band !== type.value;
        if (o.disabled && o.selected) formField.value = "";
      }
    });
  }

  // ---- Wiring

  form.addEventListener("submit", function (ev) {
    ev.preventDefault();
    design(true);
  });
  document.getElementById("zoom-pass").addEventListener("click", function () {
    if (!responsePlot) return;
    passShown = true;
    var o = {dateWindow: plotWindows.pass, valueRange: plotWindows.passDb};
    if (plotRows && plotRows.pass) o.file = plotRows.pass.loss;
    responsePlot.updateOptions(o);
  });
  document.getElementById("zoom-all").addEventListener("click", function () {
    if (!responsePlot) return;
    passShown = false;
    var o = {dateWindow: null, valueRange: plotWindows.allDb};
    if (plotRows) o.file = plotRows.all.loss;
    responsePlot.updateOptions(o);
  });
  ["show-return", "show-nominal", "show-real", "show-lossy"].forEach(function (id) {
    document.getElementById(id).addEventListener("change", applyVisibility);
  });

  var params = new URLSearchParams(location.search);
  fillForm(params);
  var responseField = form.elements.namedItem("response");
  if (responseField) responseField.addEventListener("change", matchResponse);
  var typeField = form.elements.namedItem("type");
  if (typeField) typeField.addEventListener("change", matchType);
  matchType();
  // Back and Forward: the design of that entry, drawn again.
  window.addEventListener("popstate", function () {
    fillForm(new URLSearchParams(location.search));
    matchType();
    matchResponse();
    if (location.search.length > 1) design(false);
  });
  learnOptions().then(function () {
    matchResponse();
    document.body.setAttribute("data-ready", "1");
    if (Array.from(params.keys()).length > 0) design(false);
  });
})();

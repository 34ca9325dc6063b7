// The picture on the page's canvas, scaled by the GPU where the page has
// WebGL, so that drawing it costs the page's own thread the same at any size:
// the demo's picture goes up as a texture once per new picture, and one
// quad scales it as the desktop's window scales (kFilters' order, as
// ScaleFilter's). Where WebGL is missing, the 2D canvas scales it instead.
//   const view = retracePictureView(canvas);
//   view.place(across, down); view.filter = 1; view.show(rgba, width, height);
"use strict";
(function (exports) {
  const kFilters = ["nearest", "sharp", "linear"];

  // Sharp: nearest-neighbour to the largest whole multiple of the picture
  // that fits, then smoothly to the final size. Within a source pixel, the
  // texture coordinate sits on the pixel's centre except in a border
  // 1/(2 multiple) wide, where the linear filter blends into the neighbour,
  // as a linear scaling of the whole-multiple picture would.
  const kVertexShader = `
    attribute vec2 corner;
    varying vec2 along;
    void main() {
      along = vec2(corner.x, -corner.y) * 0.5 + 0.5;  // the picture's first row at the top
      gl_Position = vec4(corner, 0.0, 1.0);
    }`;
  const kFragmentShader = `
    precision highp float;
    uniform sampler2D picture;
    uniform vec2 size;      // the picture's pixels
    uniform vec2 multiple;  // the whole multiple of them that fits, 1 or more; 0 for no sharpening
    varying vec2 along;
    void main() {
      vec2 at = along;
      if (multiple.x > 0.0) {
        vec2 texel = along * size;
        vec2 inside = fract(texel) - 0.5;
        vec2 edge = 0.5 - 0.5 / multiple;
        at = (floor(texel) + 0.5 + (inside - clamp(inside, -edge, edge)) * multiple) / size;
      }
      gl_FragColor = vec4(texture2D(picture, at).rgb, 1.0);
    }`;

  function compile(gl, type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
    return shader;
  }

  // A WebGL that the CPU draws (where the page has no GPU, the browser's
  // software one) costs far more than the 2D canvas: its renderer says so.
  function drawnByCpu(gl) {
    const names = gl.getExtension("WEBGL_debug_renderer_info");
    const renderer = names ? gl.getParameter(names.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    return /swiftshader|llvmpipe|softpipe|software/i.test(String(renderer));
  }

  function glView(canvas, forced) {
    const gl = canvas.getContext("webgl", { alpha: false, antialias: false, depth: false });
    if (!gl || (!forced && drawnByCpu(gl))) return null;
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, kVertexShader));
    gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, kFragmentShader));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    gl.useProgram(program);
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, "corner");
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    const size = gl.getUniformLocation(program, "size");
    const multiple = gl.getUniformLocation(program, "multiple");
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    let width = 0, height = 0;
    return {
      kind: "webgl",
      place(across, down) {
        if (canvas.width !== across) canvas.width = across;
        if (canvas.height !== down) canvas.height = down;
      },
      upload(rgba, w, h) {
        if (w !== width || h !== height) {
          width = w;
          height = h;
          gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        } else {
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        }
      },
      draw(filter) {
        const name = kFilters[filter];
        const smooth = name === "nearest" ? gl.NEAREST : gl.LINEAR;
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, smooth);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, smooth);
        gl.uniform2f(size, width, height);
        if (name === "sharp")
          gl.uniform2f(multiple, Math.max(1, Math.floor(canvas.width / width)), Math.max(1, Math.floor(canvas.height / height)));
        else
          gl.uniform2f(multiple, 0, 0);
        gl.viewport(0, 0, canvas.width, canvas.height);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      },
    };
  }

  // Without a GPU the page's thread scales nothing: the canvas holds the
  // picture itself, or for sharp scaling the picture at a whole multiple of
  // at most kMostMultiple (nearest-neighbour), and the page's compositor
  // scales that to the canvas's place, smoothly or (nearest) by pixels. So
  // the work per picture stays the same at any size of the page.
  const kMostMultiple = 2;

  function canvasView(canvas) {
    const out = canvas.getContext("2d");
    const picture = document.createElement("canvas");
    const pictureContext = picture.getContext("2d");
    let across = 1, down = 1;  // the canvas's place, in the display's pixels
    return {
      kind: "2d canvas",
      place(width, height) {
        across = width;
        down = height;
      },
      // The canvas reads the bytes where they are (in the demo's memory).
      upload(rgba, width, height) {
        if (picture.width !== width || picture.height !== height) {
          picture.width = width;
          picture.height = height;
        }
        const bytes = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4);
        pictureContext.putImageData(new ImageData(bytes, width, height), 0, 0);
      },
      draw(filter) {
        const name = kFilters[filter];
        const multiple = (place, size) =>
          name === "sharp" ? Math.min(kMostMultiple, Math.max(1, Math.floor(place / size))) : 1;
        const width = multiple(across, picture.width) * picture.width;
        const height = multiple(down, picture.height) * picture.height;
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
        }
        const rendering = name === "nearest" ? "pixelated" : "auto";
        if (canvas.style.imageRendering !== rendering) canvas.style.imageRendering = rendering;
        out.imageSmoothingEnabled = false;
        out.drawImage(picture, 0, 0, width, height);
      },
    };
  }

  // `choice`: "webgl" takes even a WebGL drawn by the CPU, "2d" the 2D
  // canvas, anything else WebGL where a GPU draws it. A canvas holds one kind
  // of context for good: where WebGL was tried and not taken, a fresh canvas
  // takes the old one's place (view.canvas).
  exports.retracePictureView = function (canvas, choice) {
    let backend = null;
    if (choice !== "2d") {
      try {
        backend = glView(canvas, choice === "webgl");
      } catch (error) {
        console.warn(`retrace: WebGL failed (${error.message}); the 2D canvas scales the picture`);
      }
      if (!backend) {
        const fresh = canvas.cloneNode();
        canvas.replaceWith(fresh);
        canvas = fresh;
      }
    }
    if (!backend) backend = canvasView(canvas);
    let shown = false;
    const view = {
      canvas,
      kind: backend.kind,
      filter: 1,
      pictures: 0,  // how many new pictures were shown
      show(rgba, width, height) {
        backend.upload(rgba, width, height);
        shown = true;
        ++view.pictures;
        backend.draw(view.filter);
      },
      // The canvas's place on the page, in the display's pixels; the
      // picture is drawn again there.
      place(across, down) {
        backend.place(across, down);
        if (shown) backend.draw(view.filter);
      },
      forget() { shown = false; },
    };
    return view;
  };
})(window);

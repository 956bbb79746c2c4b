import { FRAGMENT_SHADER, VERTEX_SHADER } from "./gradientShaders";

// The look of the backdrop. The settings without a part in a single lit plane (position, rotation,
// wireframe, the default shader, grain, axes) keep their neutral values and change nothing here.
export const GRADIENT_SETTINGS = {
  type: "waterPlane",
  animate: "on",
  uSpeed: 0.3,
  uStrength: 1.5,
  uDensity: 1.8,
  uFrequency: 3.5,
  uAmplitude: 1.5,
  positionX: 0,
  positionY: 0,
  positionZ: 0,
  rotationX: 0,
  rotationY: 0,
  rotationZ: 0,
  color1: "#8b5cf6",
  color2: "#22d3ee",
  color3: "#0f0f14",
  reflection: 0.1,
  wireframe: false,
  shader: "defaults",
  cAzimuthAngle: 180,
  cPolarAngle: 80,
  cDistance: 2.5,
  cameraZoom: 1,
  lightType: "3d",
  envPreset: "city",
  brightness: 0.8,
  grain: "off",
  toggleAxis: false,
} as const;

export const FIELD_OF_VIEW_DEGREES = 45;

// The plane: 10 by 10 units, finer along y where the waves run.
const PLANE_SIZE = 10;
const SEGMENTS_X = 48;
const SEGMENTS_Y = 160;
// A soft gradient loses nothing at half resolution, and software renderers keep up with it.
const RENDER_SCALE = 0.5;
const FRAME_INTERVAL_MS = 1000 / 30;
// WebKit hides the renderer's name, so trial frames drawn before the canvas joins the page tell software
// rendering: a frame that keeps the renderer busy longer than a graphics card ever needs. The first frames on
// the page then tell whether it keeps up: below about 20 a second the plain form is kinder to the page.
const TRIAL_FRAMES = 3;
const SLOW_DRAW_MS = 12;
const WARMUP_FRAMES = 2;
const MEASURED_FRAMES = 9;
const SLOW_FRAME_MS = 50;

// The gradient's darkest colour is color3 (#0f0f14) dimmed by the light, never pure black; a renderer that
// draws pure black texels all the same has gone wrong in its arithmetic, and they show as specks.
export function blackTexels(gl: WebGLRenderingContext, width: number, height: number): number {
  const pixels = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  let count = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    if ((pixels[i]! | pixels[i + 1]! | pixels[i + 2]!) === 0) count++;
  }
  return count;
}

// Renderers that draw on the processor: a full-window animation there costs the page its smoothness.
const SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|lavapipe|software|basic render/i;

const CONTEXT_ATTRIBUTES: WebGLContextAttributes = {
  alpha: false,
  antialias: true,
  depth: true,
  stencil: false,
  premultipliedAlpha: false,
  preserveDrawingBuffer: false,
  powerPreference: "low-power",
  failIfMajorPerformanceCaveat: true,
};

export interface FrameClock {
  request(callback: (time: number) => void): number;
  cancel(handle: number): void;
  now(): number;
}

const windowFrames: FrameClock = {
  request: (callback) => window.requestAnimationFrame(callback),
  cancel: (handle) => window.cancelAnimationFrame(handle),
  now: () => performance.now(),
};

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1] ?? 0;

export interface GradientOptions {
  // Draw one frame and no animation (the user asked for reduced motion).
  still: boolean;
  // The gradient stopped for good (context lost, or too slow here); the caller shows the plain form.
  onUnavailable: () => void;
  frames?: FrameClock;
}

export interface ShaderGradient {
  stop(): void;
}

function releaseContext(gl: WebGLRenderingContext) {
  gl.getExtension("WEBGL_lose_context")?.loseContext();
}

// A hardware WebGL context for the canvas, or null where there is none worth using.
export function openGradientContext(canvas: HTMLCanvasElement): WebGLRenderingContext | null {
  if (typeof WebGLRenderingContext === "undefined") return null;
  let gl: WebGLRenderingContext | null = null;
  try {
    gl = canvas.getContext("webgl", CONTEXT_ATTRIBUTES) as WebGLRenderingContext | null;
  } catch {
    return null;
  }
  if (!gl || gl.isContextLost()) return null;
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) ?? "");
  if (SOFTWARE_RENDERER.test(renderer)) {
    releaseContext(gl);
    return null;
  }
  return gl;
}

function compile(gl: WebGLRenderingContext, type: number, source: string): WebGLShader | null {
  const shader = gl.createShader(type);
  if (!shader) return null;
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (gl.getShaderParameter(shader, gl.COMPILE_STATUS)) return shader;
  gl.deleteShader(shader);
  return null;
}

function linkProgram(gl: WebGLRenderingContext): WebGLProgram | null {
  const vertex = compile(gl, gl.VERTEX_SHADER, VERTEX_SHADER);
  const fragment = compile(gl, gl.FRAGMENT_SHADER, FRAGMENT_SHADER);
  const program = vertex && fragment ? gl.createProgram() : null;
  if (program && vertex && fragment) {
    gl.attachShader(program, vertex);
    gl.attachShader(program, fragment);
    gl.linkProgram(program);
  }
  if (vertex) gl.deleteShader(vertex);
  if (fragment) gl.deleteShader(fragment);
  if (program && gl.getProgramParameter(program, gl.LINK_STATUS)) return program;
  if (program) gl.deleteProgram(program);
  return null;
}

// The plane as a triangle list over a grid of (x, y) points centred on the origin.
export function planeMesh(): { points: Float32Array; indices: Uint16Array } {
  const columns = SEGMENTS_X + 1;
  const points = new Float32Array(columns * (SEGMENTS_Y + 1) * 2);
  for (let row = 0, i = 0; row <= SEGMENTS_Y; row++) {
    for (let col = 0; col <= SEGMENTS_X; col++) {
      points[i++] = (col / SEGMENTS_X - 0.5) * PLANE_SIZE;
      points[i++] = (row / SEGMENTS_Y - 0.5) * PLANE_SIZE;
    }
  }
  const indices = new Uint16Array(SEGMENTS_X * SEGMENTS_Y * 6);
  for (let row = 0, i = 0; row < SEGMENTS_Y; row++) {
    for (let col = 0; col < SEGMENTS_X; col++) {
      const a = row * columns + col;
      const b = a + columns;
      indices.set([a, a + 1, b, a + 1, b + 1, b], i);
      i += 6;
    }
  }
  return { points, indices };
}

// Where the camera stands: on a sphere around the origin, the polar angle measured from +y and the azimuth
// around y from +z.
export function cameraPosition(): Vec3 {
  const { cAzimuthAngle, cPolarAngle, cDistance } = GRADIENT_SETTINGS;
  const azimuth = (cAzimuthAngle * Math.PI) / 180;
  const polar = (cPolarAngle * Math.PI) / 180;
  return [
    cDistance * Math.sin(polar) * Math.sin(azimuth),
    cDistance * Math.cos(polar),
    cDistance * Math.sin(polar) * Math.cos(azimuth),
  ];
}

type Vec3 = [number, number, number];

const normalize = ([x, y, z]: Vec3): Vec3 => {
  const length = Math.hypot(x, y, z);
  return [x / length, y / length, z / length];
};
const cross = ([ax, ay, az]: Vec3, [bx, by, bz]: Vec3): Vec3 => [
  ay * bz - az * by,
  az * bx - ax * bz,
  ax * by - ay * bx,
];
const dot = (a: Vec3, b: Vec3) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];

// Projection times view, column-major, for the camera looking at the origin with +y up.
export function viewProjection(aspect: number): Float32Array {
  const eye = cameraPosition();
  const fov = 2 * Math.atan(Math.tan((FIELD_OF_VIEW_DEGREES * Math.PI) / 360) / GRADIENT_SETTINGS.cameraZoom);
  const near = 0.1;
  const far = 100;
  const f = 1 / Math.tan(fov / 2);
  const back = normalize(eye);
  const right = normalize(cross([0, 1, 0], back));
  const up = cross(back, right);
  // The view's rows are right, up and back, and its translation moves the eye to the origin; the projection
  // scales x and y, maps depth into -1..1 and divides by the distance.
  const depthScale = (far + near) / (near - far);
  const depthOffset = (2 * far * near) / (near - far);
  const viewRow = (axis: Vec3) => [axis[0], axis[1], axis[2], -dot(axis, eye)] as const;
  const r = viewRow(right);
  const u = viewRow(up);
  const k = viewRow(back);
  const sx = f / aspect;
  // prettier-ignore
  const out = new Float32Array([
    sx * r[0], f * u[0], depthScale * k[0], -k[0],
    sx * r[1], f * u[1], depthScale * k[1], -k[1],
    sx * r[2], f * u[2], depthScale * k[2], -k[2],
    sx * r[3], f * u[3], depthScale * k[3] + depthOffset, -k[3],
  ]);
  return out;
}

function rgb(hex: string): [number, number, number] {
  const value = parseInt(hex.slice(1), 16);
  return [((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255];
}

// Starts the gradient on a canvas of its own inside the host; null (and nothing left behind) where WebGL
// is missing, runs in software, cannot build the program or draws black specks.
export function startShaderGradient(host: HTMLElement, options: GradientOptions): ShaderGradient | null {
  const frames = options.frames ?? windowFrames;
  const canvas = document.createElement("canvas");
  canvas.style.cssText = "display:block;width:100%;height:100%;pointer-events:none";
  // An animated backdrop fades in over the plain one; a still one simply appears.
  if (!options.still) {
    canvas.style.opacity = "0";
    canvas.style.transition = "opacity 0.6s ease-out";
  }
  canvas.setAttribute("aria-hidden", "true");
  const gl = openGradientContext(canvas);
  if (!gl) return null;
  const program = linkProgram(gl);
  if (!program) {
    releaseContext(gl);
    return null;
  }

  const mesh = planeMesh();
  const pointBuffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, pointBuffer);
  gl.bufferData(gl.ARRAY_BUFFER, mesh.points, gl.STATIC_DRAW);
  const indexBuffer = gl.createBuffer();
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indexBuffer);
  gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, mesh.indices, gl.STATIC_DRAW);
  gl.useProgram(program);
  const plane = gl.getAttribLocation(program, "aPlane");
  gl.enableVertexAttribArray(plane);
  gl.vertexAttribPointer(plane, 2, gl.FLOAT, false, 0, 0);

  const uniform = (name: string) => gl.getUniformLocation(program, name);
  const s = GRADIENT_SETTINGS;
  gl.uniform1f(uniform("uSpeed"), s.uSpeed);
  gl.uniform1f(uniform("uStrength"), s.uStrength);
  gl.uniform1f(uniform("uDensity"), s.uDensity);
  gl.uniform1f(uniform("uFrequency"), s.uFrequency);
  gl.uniform1f(uniform("uAmplitude"), s.uAmplitude);
  gl.uniform3fv(uniform("uColor1"), rgb(s.color1));
  gl.uniform3fv(uniform("uColor2"), rgb(s.color2));
  gl.uniform3fv(uniform("uColor3"), rgb(s.color3));
  gl.uniform3fv(uniform("uCamera"), cameraPosition());
  gl.uniform1f(uniform("uBrightness"), s.brightness);
  gl.uniform1f(uniform("uReflection"), s.reflection);
  const timeUniform = uniform("uTime");
  const matrixUniform = uniform("uViewProjection");
  const [cr, cg, cb] = rgb(s.color3);
  gl.clearColor(cr, cg, cb, 1);
  gl.enable(gl.DEPTH_TEST);

  let width = 0;
  let height = 0;
  const draw = (seconds: number) => {
    const w = Math.max(1, Math.round(host.clientWidth * RENDER_SCALE));
    const h = Math.max(1, Math.round(host.clientHeight * RENDER_SCALE));
    if (w !== width || h !== height) {
      width = canvas.width = w;
      height = canvas.height = h;
      gl.viewport(0, 0, w, h);
      gl.uniformMatrix4fv(matrixUniform, false, viewProjection(w / h));
    }
    gl.uniform1f(timeUniform, seconds);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.drawElements(gl.TRIANGLES, mesh.indices.length, gl.UNSIGNED_SHORT, 0);
  };

  const release = () => {
    if (gl.isContextLost()) return;
    gl.deleteBuffer(pointBuffer);
    gl.deleteBuffer(indexBuffer);
    gl.deleteProgram(program);
    releaseContext(gl);
  };

  // The trial ends on the first frame, which is what a still backdrop shows. Each trial frame is also read
  // back, outside its timing: one that holds black specks keeps the plain gradient.
  const costs: number[] = [];
  let specks = 0;
  for (let i = TRIAL_FRAMES - 1; i >= 0; i--) {
    const started = frames.now();
    draw((i * FRAME_INTERVAL_MS) / 1000);
    gl.finish();
    costs.push(frames.now() - started);
    specks += blackTexels(gl, width, height);
  }
  if (median(costs) > SLOW_DRAW_MS || specks > 0) {
    release();
    return null;
  }

  let stopped = false;
  let handle: number | null = null;
  let elapsed = 0;
  let lastTick: number | null = null;
  let lastDraw = -Infinity;
  let measuring = true;
  const intervals: number[] = [];

  const end = (unavailable: boolean) => {
    if (stopped) return;
    stopped = true;
    if (handle !== null) frames.cancel(handle);
    handle = null;
    document.removeEventListener("visibilitychange", onVisibility);
    window.removeEventListener("resize", onResize);
    canvas.removeEventListener("webglcontextlost", onLost);
    release();
    canvas.remove();
    if (unavailable) options.onUnavailable();
  };

  const tick = (now: number) => {
    handle = null;
    if (stopped) return;
    // Time advances only while frames run, so a hidden page resumes where it left off.
    if (lastTick !== null) elapsed += Math.min(now - lastTick, 100);
    lastTick = now;
    canvas.style.opacity = "1";
    if (now - lastDraw >= FRAME_INTERVAL_MS - 1) {
      if (measuring && lastDraw !== -Infinity) intervals.push(now - lastDraw);
      lastDraw = now;
      draw(elapsed / 1000);
      if (measuring && intervals.length === WARMUP_FRAMES + MEASURED_FRAMES) {
        measuring = false;
        if (median(intervals.slice(WARMUP_FRAMES)) > SLOW_FRAME_MS) return end(true);
      }
    }
    handle = frames.request(tick);
  };

  const onVisibility = () => {
    if (document.hidden) {
      if (handle !== null) frames.cancel(handle);
      handle = null;
      lastTick = null;
      lastDraw = -Infinity;
      // Frames right after a return can be slow for reasons of their own; measure afresh.
      if (measuring) intervals.length = 0;
    } else if (!options.still && handle === null && !stopped) {
      handle = frames.request(tick);
    }
  };
  const onLost = () => end(true);
  // A still frame is drawn again at the new size; a running animation notices the size itself.
  const onResize = () => {
    if (!stopped) draw(0);
  };

  canvas.addEventListener("webglcontextlost", onLost);
  host.appendChild(canvas);
  if (options.still) {
    window.addEventListener("resize", onResize);
  } else {
    document.addEventListener("visibilitychange", onVisibility);
    if (!document.hidden) handle = frames.request(tick);
  }
  return { stop: () => end(false) };
}

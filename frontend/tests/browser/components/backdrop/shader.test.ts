import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { FRAGMENT_SHADER, VERTEX_SHADER } from "../../../../src/components/backdrop/gradientShaders";
import {
  GRADIENT_SETTINGS,
  cameraPosition,
  planeMesh,
  viewProjection,
} from "../../../../src/components/backdrop/shaderGradient";
import { launchChromium, type SoftwareWebGl } from "../../../support/chromium";

// The backdrop's size in a 1100 by 700 window: it draws at half resolution.
const WIDTH = 550;
const HEIGHT = 350;

interface Frames {
  renderer: string;
  frames: number;
  // [time in seconds, black texels] of every frame that had any.
  specked: [number, number][];
}

// Draws the backdrop's shaders as the page does, one frame every half second over a minute of animation, and
// reads each frame back.
function drawMinute(
  browser: Browser,
  input: {
    vertex: string;
    fragment: string;
    points: number[];
    indices: number[];
    matrix: number[];
    camera: number[];
    settings: typeof GRADIENT_SETTINGS;
  },
): Promise<Frames> {
  return browser.newPage().then((page) =>
    page.evaluate(
      ({ vertex, fragment, points, indices, matrix, camera, settings, width, height }) => {
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        const gl = canvas.getContext("webgl", { alpha: false, antialias: true, depth: true })!;
        const info = gl.getExtension("WEBGL_debug_renderer_info");
        const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
        const compile = (type: number, source: string) => {
          const shader = gl.createShader(type)!;
          gl.shaderSource(shader, source);
          gl.compileShader(shader);
          if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS))
            throw new Error(gl.getShaderInfoLog(shader)!);
          return shader;
        };
        const program = gl.createProgram()!;
        gl.attachShader(program, compile(gl.VERTEX_SHADER, vertex));
        gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragment));
        gl.linkProgram(program);
        gl.useProgram(program);
        gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(points), gl.STATIC_DRAW);
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array(indices), gl.STATIC_DRAW);
        const plane = gl.getAttribLocation(program, "aPlane");
        gl.enableVertexAttribArray(plane);
        gl.vertexAttribPointer(plane, 2, gl.FLOAT, false, 0, 0);
        const at = (name: string) => gl.getUniformLocation(program, name);
        const rgb = (hex: string) => {
          const v = parseInt(hex.slice(1), 16);
          return [((v >> 16) & 255) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255];
        };
        gl.uniform1f(at("uSpeed"), settings.uSpeed);
        gl.uniform1f(at("uStrength"), settings.uStrength);
        gl.uniform1f(at("uDensity"), settings.uDensity);
        gl.uniform1f(at("uFrequency"), settings.uFrequency);
        gl.uniform1f(at("uAmplitude"), settings.uAmplitude);
        gl.uniform3fv(at("uColor1"), rgb(settings.color1));
        gl.uniform3fv(at("uColor2"), rgb(settings.color2));
        gl.uniform3fv(at("uColor3"), rgb(settings.color3));
        gl.uniform3fv(at("uCamera"), camera);
        gl.uniform1f(at("uBrightness"), settings.brightness);
        gl.uniform1f(at("uReflection"), settings.reflection);
        gl.uniformMatrix4fv(at("uViewProjection"), false, new Float32Array(matrix));
        const [r, g, b] = rgb(settings.color3);
        gl.clearColor(r!, g!, b!, 1);
        gl.enable(gl.DEPTH_TEST);
        gl.viewport(0, 0, width, height);
        const pixels = new Uint8Array(width * height * 4);
        const specked: [number, number][] = [];
        let frames = 0;
        for (let time = 0; time < 60; time += 0.5) {
          gl.uniform1f(at("uTime"), time);
          gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
          gl.drawElements(gl.TRIANGLES, indices.length, gl.UNSIGNED_SHORT, 0);
          gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
          frames++;
          let black = 0;
          for (let i = 0; i < pixels.length; i += 4) {
            if ((pixels[i]! | pixels[i + 1]! | pixels[i + 2]!) === 0) black++;
          }
          if (black > 0) specked.push([time, black]);
        }
        return { renderer, frames, specked };
      },
      { ...input, width: WIDTH, height: HEIGHT },
    ),
  );
}

describe.each([
  ["llvmpipe", /llvmpipe/],
  ["swiftshader", /SwiftShader/],
] as [SoftwareWebGl, RegExp][])("the backdrop's shaders on %s", (renderer, name) => {
  let browser: Browser;
  beforeAll(async () => {
    browser = await launchChromium({ softwareWebGl: renderer });
  });
  afterAll(async () => {
    await browser?.close();
  });

  it("draw a minute of animation without a single black texel", async () => {
    const mesh = planeMesh();
    const result = await drawMinute(browser, {
      vertex: VERTEX_SHADER,
      fragment: FRAGMENT_SHADER,
      points: Array.from(mesh.points),
      indices: Array.from(mesh.indices),
      matrix: Array.from(viewProjection(WIDTH / HEIGHT)),
      camera: cameraPosition(),
      settings: GRADIENT_SETTINGS,
    });
    expect(result.renderer).toMatch(name);
    expect(result.frames).toBe(120);
    expect(result.specked).toEqual([]);
  });
});

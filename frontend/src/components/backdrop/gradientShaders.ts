// The GLSL of the backdrop: a subdivided plane whose height is drifting Perlin noise, coloured by position
// and lit by one soft key light plus a small reflection of a city-like sky computed in the shader, so that no
// environment map has to be fetched.

// Classic 3D Perlin noise in Gustavson's textureless form (no lookup textures, answers about -1..1).
const PERLIN = `
vec3 mod289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 mod289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 permute(vec4 x) { return mod289(((x * 34.0) + 1.0) * x); }
vec4 taylorInvSqrt(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }
vec3 fade(vec3 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

float cnoise(vec3 P) {
  vec3 Pi0 = floor(P);
  vec3 Pi1 = Pi0 + vec3(1.0);
  Pi0 = mod289(Pi0);
  Pi1 = mod289(Pi1);
  vec3 Pf0 = fract(P);
  vec3 Pf1 = Pf0 - vec3(1.0);
  vec4 ix = vec4(Pi0.x, Pi1.x, Pi0.x, Pi1.x);
  vec4 iy = vec4(Pi0.yy, Pi1.yy);
  vec4 iz0 = Pi0.zzzz;
  vec4 iz1 = Pi1.zzzz;

  vec4 ixy = permute(permute(ix) + iy);
  vec4 ixy0 = permute(ixy + iz0);
  vec4 ixy1 = permute(ixy + iz1);

  vec4 gx0 = ixy0 * (1.0 / 7.0);
  vec4 gy0 = fract(floor(gx0) * (1.0 / 7.0)) - 0.5;
  gx0 = fract(gx0);
  vec4 gz0 = vec4(0.5) - abs(gx0) - abs(gy0);
  vec4 sz0 = step(gz0, vec4(0.0));
  gx0 -= sz0 * (step(0.0, gx0) - 0.5);
  gy0 -= sz0 * (step(0.0, gy0) - 0.5);

  vec4 gx1 = ixy1 * (1.0 / 7.0);
  vec4 gy1 = fract(floor(gx1) * (1.0 / 7.0)) - 0.5;
  gx1 = fract(gx1);
  vec4 gz1 = vec4(0.5) - abs(gx1) - abs(gy1);
  vec4 sz1 = step(gz1, vec4(0.0));
  gx1 -= sz1 * (step(0.0, gx1) - 0.5);
  gy1 -= sz1 * (step(0.0, gy1) - 0.5);

  vec3 g000 = vec3(gx0.x, gy0.x, gz0.x);
  vec3 g100 = vec3(gx0.y, gy0.y, gz0.y);
  vec3 g010 = vec3(gx0.z, gy0.z, gz0.z);
  vec3 g110 = vec3(gx0.w, gy0.w, gz0.w);
  vec3 g001 = vec3(gx1.x, gy1.x, gz1.x);
  vec3 g101 = vec3(gx1.y, gy1.y, gz1.y);
  vec3 g011 = vec3(gx1.z, gy1.z, gz1.z);
  vec3 g111 = vec3(gx1.w, gy1.w, gz1.w);

  vec4 norm0 = taylorInvSqrt(vec4(dot(g000, g000), dot(g010, g010), dot(g100, g100), dot(g110, g110)));
  g000 *= norm0.x;
  g010 *= norm0.y;
  g100 *= norm0.z;
  g110 *= norm0.w;
  vec4 norm1 = taylorInvSqrt(vec4(dot(g001, g001), dot(g011, g011), dot(g101, g101), dot(g111, g111)));
  g001 *= norm1.x;
  g011 *= norm1.y;
  g101 *= norm1.z;
  g111 *= norm1.w;

  float n000 = dot(g000, Pf0);
  float n100 = dot(g100, vec3(Pf1.x, Pf0.yz));
  float n010 = dot(g010, vec3(Pf0.x, Pf1.y, Pf0.z));
  float n110 = dot(g110, vec3(Pf1.xy, Pf0.z));
  float n001 = dot(g001, vec3(Pf0.xy, Pf1.z));
  float n101 = dot(g101, vec3(Pf1.x, Pf0.y, Pf1.z));
  float n011 = dot(g011, vec3(Pf0.x, Pf1.yz));
  float n111 = dot(g111, Pf1);

  vec3 fade_xyz = fade(Pf0);
  vec4 n_z = mix(vec4(n000, n100, n010, n110), vec4(n001, n101, n011, n111), fade_xyz.z);
  vec2 n_yz = mix(n_z.xy, n_z.zw, fade_xyz.y);
  float n_xyz = mix(n_yz.x, n_yz.y, fade_xyz.x);
  return 2.2 * n_xyz;
}
`;

export const VERTEX_SHADER = `
precision highp float;
attribute vec2 aPlane;
uniform mat4 uViewProjection;
uniform float uTime;
uniform float uSpeed;
uniform float uStrength;
uniform float uDensity;
uniform float uFrequency;
uniform float uAmplitude;
varying vec3 vPos;
varying vec3 vNormal;
${PERLIN}
// The water's height: noise drifting diagonally through time, with a faint long swell across it.
float height(vec2 p) {
  float t = uTime * uSpeed;
  float distortion = 0.75 * cnoise(vec3(0.43 * uDensity * p, 0.0) + t);
  float swell = 0.04 * uAmplitude * sin(0.35 * uFrequency * p.y + 2.0 * t);
  return distortion * uStrength + swell;
}
void main() {
  const float e = 0.02;
  float h = height(aPlane);
  float hx = height(aPlane + vec2(e, 0.0));
  float hy = height(aPlane + vec2(0.0, e));
  vPos = vec3(aPlane, h);
  vNormal = normalize(vec3(h - hx, h - hy, e));
  gl_Position = uViewProjection * vec4(vPos, 1.0);
}
`;

export const FRAGMENT_SHADER = `
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec3 uColor1;
uniform vec3 uColor2;
uniform vec3 uColor3;
uniform vec3 uCamera;
uniform float uBrightness;
uniform float uReflection;
varying vec3 vPos;
varying vec3 vNormal;
// A city seen in a reflection: dim streets, a bright overcast sky and a warm band of lit windows between them.
vec3 city(vec3 r) {
  vec3 c = mix(vec3(0.09, 0.085, 0.08), vec3(0.82, 0.87, 0.95), smoothstep(-0.2, 0.55, r.y));
  return c + vec3(1.0, 0.72, 0.45) * 0.3 * exp(-12.0 * abs(r.y - 0.05));
}
void main() {
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCamera - vPos);
  if (dot(n, toEye) < 0.0) n = -n;
  vec3 base = mix(uColor1, uColor2, smoothstep(-3.0, 3.0, vPos.x));
  base = mix(base, uColor3, smoothstep(-0.4, 0.45, vPos.z));
  vec3 light = normalize(vec3(0.3, 1.0, -0.6));
  float diffuse = max(dot(n, light), 0.0);
  vec3 lit = base * uBrightness * (0.6 + 0.5 * diffuse);
  // Rounding can leave the dot product of two unit vectors a hair above 1, and pow() of the negative base that
  // gives is undefined: Mesa's software renderer answers NaN, which lands as a black texel. Clamped, and the
  // fifth power multiplied out, the rim term stays in 0..1 on every renderer.
  float rim = 1.0 - clamp(dot(n, toEye), 0.0, 1.0);
  float rim2 = rim * rim;
  float fresnel = 0.04 + 0.96 * rim2 * rim2 * rim;
  vec3 reflected = city(reflect(-toEye, n)) * uReflection * (0.4 + fresnel);
  gl_FragColor = vec4(lit + reflected, 1.0);
}
`;

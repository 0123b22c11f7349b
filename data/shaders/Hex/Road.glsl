// Roads of every kind: u is 1 on the road's centre line and 0 at its sides; the outer
// part is dropped, so the road shows as a band over the ground. Drawn a hair in front of
// the ground it lies on, so the two never fight over depth.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 3) in vec2 vdn_Uv0;
uniform mat4 vdn_ObjectToWorld;
uniform mat4 vdn_MatrixVP;
out float across;
void main() {
  across = vdn_Uv0.x;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
  gl_Position.z -= 0.0004 * gl_Position.w;
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
in float across;
out vec4 fragColor;
void main() {
  if (across < 0.3) discard;
  float edge = smoothstep(0.3, 0.5, across);
  fragColor = vec4(_Color.rgb * (0.75 + 0.25 * edge), 1.0);
}
#endif

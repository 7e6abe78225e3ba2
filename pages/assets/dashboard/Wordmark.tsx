// The product's name as a hand-lettered mark.
export function Wordmark(props: { size?: number }) {
  return (
    <span class="wordmark" style={{ "font-size": `${props.size ?? 18}px` }}>
      <span class="wm-quo">Quo</span>
      <span class="wm-va">va</span> <span class="wm-notes">Notes</span>
    </span>
  );
}
